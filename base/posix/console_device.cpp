/*
 * Sends text through the C library's stdout or stderr and flushes after every write, so none waits
 * in a buffer; isatty alone decides both flags of the stream's kind.
 */
#include "base/console_device.h"

#include <unistd.h>

#include <cstdio>

namespace {

std::FILE* StreamOf(ConsoleStream stream) { return stream == ConsoleStream::Output ? stdout : stderr; }

}  // namespace

ConsoleStreamKind PrepareConsoleStream(ConsoleStream stream) {
  const bool terminal = isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
  return {terminal, terminal};
}

void WriteConsoleStream(ConsoleStream stream, const std::string& text, bool) {
  std::FILE* file = StreamOf(stream);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}
