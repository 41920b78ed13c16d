#include "base/interrupts.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

// The handler may only use what is safe in a signal handler, so the name
// lives in a fixed buffer rather than a string. Zero-terminated; empty when
// there is nothing to remove.
char RemovalPath[PATH_MAX];

// SIGPIPE too: standard output closed early (the program piped into a
// pager that quit) ends the run at its next message.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The signal mask before the outermost HeldInterrupts, and how many live.
sigset_t MaskBeforeHold;
int HoldDepth = 0;

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : EndingSignals) sigaddset(&set, signal);
  return set;
}

void RemoveTemporaryAndEnd(int signal) {
  if (RemovalPath[0] != '\0') unlink(RemovalPath);
  // SA_RESETHAND has put the default action back; the signal raised again
  // stays pending until this handler returns and then ends the process.
  raise(signal);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndEnd;
  action.sa_mask = EndingSignalSet();
  action.sa_flags = SA_RESETHAND;
  for (int signal : EndingSignals) {
    // A signal ignored from the start (nohup, a background job) stays
    // ignored, as the one who started the program asked.
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

HeldInterrupts::HeldInterrupts() {
  if (HoldDepth++ > 0) return;
  const sigset_t set = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &set, &MaskBeforeHold);
}

HeldInterrupts::~HeldInterrupts() {
  if (--HoldDepth == 0) sigprocmask(SIG_SETMASK, &MaskBeforeHold, nullptr);
}

// POSIX removes a name whatever has it open.
bool SetRemovalOnInterrupt(const char* path, SystemFile) {
  const std::size_t length = std::strlen(path);
  if (length >= sizeof RemovalPath) return false;
  std::memcpy(RemovalPath, path, length + 1);
  return true;
}

void ClearRemovalOnInterrupt() { RemovalPath[0] = '\0'; }
