// Signals that end a run. SIGINT, SIGTERM, SIGHUP and SIGPIPE first remove
// the temporary that an output is being written into, then end the program
// as the signal itself would (status 128 + its number). SIGXFSZ is ignored, so
// that a file size limit fails the write like a full disk does. A signal
// that was ignored when the program started stays ignored.
#pragma once

#include <signal.h>

void InstallInterruptHandlers();

// Holds back the signals that end a run for as long as it lives, so that a
// temporary is never created, renamed or removed unknown to the handler.
class HeldInterrupts {
 public:
  HeldInterrupts();
  ~HeldInterrupts();
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;

 private:
  sigset_t previous_;
};

// Names the file that an ending signal removes (at most one at a time), or
// none. Called while a HeldInterrupts lives. False when the name is too long
// to be kept, which no name the system accepts is.
bool SetRemovalOnInterrupt(const char* path);
void ClearRemovalOnInterrupt();
