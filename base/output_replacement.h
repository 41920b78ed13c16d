// How an output file is opened so that the file it replaces is never lost.
//
// A regular file, or a name that does not exist yet, is written into a
// temporary beside it (".NAME.part" in the same folder) that takes the
// name only once it is complete. On POSIX a name that is a symbolic link
// keeps the link: the file it leads to is the one replaced, and the replaced
// file's permission bits carry over. Devices, FIFOs, terminals and sockets
// (NUL and CON on Windows), and a file that is already the program's standard
// output or error, are written in place. A write-protected file is refused,
// and on Windows so is a file that another program holds open.
#pragma once

#include <string>

#include "base/system_file.h"

struct OutputFile {
  SystemFile file = NoFile;  // NoFile: the output cannot be written
  std::string temporary;     // empty when written in place
  std::string replaced;      // the file the temporary becomes
  // Standard output itself, which is written to and never closed.
  bool borrowed = false;
  // Where `file`, an unnamed temporary, is copied once it is complete: the
  // output then goes out whole or not at all.
  SystemFile relayTo = NoFile;
};

OutputFile OpenOutputFile(const std::string& name);

// Standard output as the output. A pipe cannot go back, so an output whose
// start is rewritten once the rest is written (`rewritesStart`: a DAT
// file's sizes) is made in an unnamed temporary file and copied to
// standard output at the end; any other goes straight out.
OutputFile OpenStandardOutputFile(bool rewritesStart);

// Renames the complete temporary over the file it replaces; when that
// fails, removes it and returns false.
bool ReplaceWithTemporary(const std::string& temporary, const std::string& replaced);

// Removes a temporary whose output is not to be kept.
void RemoveTemporary(const std::string& temporary);

// The name of the temporary for `replaced`, by attempt: ".NAME.part", then
// ".NAME.1.part" ... when that one is taken (by a run still going on, or by
// one that was killed outright). The system's implementations use it.
inline constexpr int TemporaryAttempts = 100;
std::string TemporaryName(const std::string& replaced, int attempt);
