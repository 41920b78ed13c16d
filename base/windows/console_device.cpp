#include "base/console_device.h"

#include <windows.h>

#include "base/windows/closed_pipe.h"
#include "base/windows/wide_text.h"

namespace {

HANDLE HandleOf(ConsoleStream stream) {
  return GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

void WriteBytes(HANDLE output, const std::string& text) {
  const char* next = text.data();
  DWORD left = static_cast<DWORD>(text.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(output, next, left, &written, nullptr) || written == 0) {
      EndRunIfReaderHasGone(GetLastError());
      return;
    }
    next += written;
    left -= written;
  }
}

// A console shows characters, not bytes: the text goes as UTF-16, so the
// marker is the square in every code page. A handle that turns out to be no
// console (standard output redirected since the start) gets the UTF-8 bytes.
void WriteToConsole(HANDLE console, const std::string& text) {
  const std::wstring wide = Widened(text);
  const wchar_t* next = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console, next, left, &written, nullptr) || written == 0) {
      if (next == wide.data()) WriteBytes(console, text);
      return;
    }
    next += written;
    left -= written;
  }
}

}  // namespace

// GetConsoleMode, not the C library's isatty: NUL is a character device, but
// no console.
ConsoleStreamKind PrepareConsoleStream(ConsoleStream stream) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return {};
  const bool clears = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                      SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  return {true, clears};
}

// Straight to the handle: no C library stream, so no text mode that would
// make "\n" into "\r\n".
void WriteConsoleStream(ConsoleStream stream, const std::string& text, bool terminal) {
  if (terminal)
    WriteToConsole(HandleOf(stream), text);
  else
    WriteBytes(HandleOf(stream), text);
}
