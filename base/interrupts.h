// What ends a run from outside. On POSIX the signals SIGINT, SIGTERM, SIGHUP
// and SIGPIPE first remove the temporary that an output is being written
// into, then end the program as the signal itself would (status 128 + its
// number); SIGXFSZ is ignored, so that a file size limit fails the write like
// a full disk does, and a signal that was ignored when the program started
// stays ignored. On Windows Ctrl-C, Ctrl-Break and the closing of the console
// remove the temporary and end the program with STATUS_CONTROL_C_EXIT, as the
// system's own handling of Ctrl-C does.
#pragma once

#include "base/system_file.h"

void InstallInterruptHandlers();

// Holds back what ends a run for as long as it lives, so that a temporary is
// never created, renamed or removed unknown to the handler.
class HeldInterrupts {
 public:
  HeldInterrupts();
  ~HeldInterrupts();
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};

// Names the file that an interrupt removes (at most one at a time), or
// none, and the program's open handle of it: Windows removes an open file
// only once its last handle is closed, so the handler closes that one
// first. Called while a HeldInterrupts lives. False when the name is too
// long to be kept, which no name the system accepts is.
bool SetRemovalOnInterrupt(const char* path, SystemFile file);
void ClearRemovalOnInterrupt();
