// How an output file is opened so that the file it replaces is never lost.
//
// A regular file, or a name that does not exist yet, is written into a
// temporary beside it (".NAME.part" in the same folder) that takes the
// name only once it is complete. A name that is a symbolic link keeps the
// link: the file it leads to is the one replaced. The replaced file's
// permission bits carry over. Devices, FIFOs, terminals and sockets, and a
// file that is already the program's standard output or error, are written
// in place.
#pragma once

#include <string>

struct OutputFile {
  int descriptor = -1;    // -1: the output cannot be written
  std::string temporary;  // empty when written in place
  std::string replaced;   // the file the temporary becomes
};

OutputFile OpenOutputFile(const std::string& name);

// Renames the complete temporary over the file it replaces; when that
// fails, removes it and returns false.
bool ReplaceWithTemporary(const std::string& temporary, const std::string& replaced);

// Removes a temporary whose output is not to be kept.
void RemoveTemporary(const std::string& temporary);
