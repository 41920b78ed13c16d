#include "base/interrupts.h"

#include <windows.h>

#include <cstring>

#include "base/windows/closed_pipe.h"
#include "base/windows/wide_text.h"

namespace {

// The console's events are handled on a thread of their own, which may only
// touch the name below while it holds the lock; HeldInterrupts holds it on
// the main thread. Zero-terminated; empty when there is nothing to remove.
wchar_t RemovalPath[32768];
HANDLE RemovalFile = INVALID_HANDLE_VALUE;
SRWLOCK RemovalLock = SRWLOCK_INIT;
int HoldDepth = 0;

// Removes the temporary and ends the process at once, running nothing else:
// the main thread may be in the middle of a write.
[[noreturn]] void RemoveTemporaryAndEnd(UINT status) {
  AcquireSRWLockExclusive(&RemovalLock);
  // Closed first, so that the name goes now and not only once the process
  // has gone (the main thread's next write on the handle just fails).
  if (RemovalPath[0] != L'\0') {
    CloseHandle(RemovalFile);
    DeleteFileW(RemovalPath);
  }
  TerminateProcess(GetCurrentProcess(), status);
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RemoveTemporaryAndEnd(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
  return FALSE;
}

}  // namespace

void InstallInterruptHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void EndRunIfReaderHasGone(unsigned long error) {
  // Windows itself says ERROR_NO_DATA or ERROR_BROKEN_PIPE; wine, writing
  // to a POSIX pipe, ERROR_PIPE_NOT_CONNECTED.
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
    RemoveTemporaryAndEnd(ClosedPipeStatus);
}

HeldInterrupts::HeldInterrupts() {
  if (HoldDepth++ == 0) AcquireSRWLockExclusive(&RemovalLock);
}

HeldInterrupts::~HeldInterrupts() {
  if (--HoldDepth == 0) ReleaseSRWLockExclusive(&RemovalLock);
}

bool SetRemovalOnInterrupt(const char* path, SystemFile file) {
  const std::wstring wide = Widened(path);
  if (wide.size() >= sizeof RemovalPath / sizeof RemovalPath[0]) return false;
  std::memcpy(RemovalPath, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  RemovalFile = reinterpret_cast<HANDLE>(file);
  return true;
}

void ClearRemovalOnInterrupt() {
  RemovalPath[0] = L'\0';
  RemovalFile = INVALID_HANDLE_VALUE;
}
