#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/console_device.h"

namespace {

ConsoleStream Messages = ConsoleStream::Output;
bool ToTerminal = false;
// Whether the terminal clears to the end of a line on ESC [K; blanks serve
// where it does not.
bool ClearsLines = true;
// True while the cursor stands at the start of a progress line, one that
// ended in a carriage return and is still on the screen.
bool OverProgressLine = false;
// The characters shown on that line: the longest of the progress lines
// written over one another since the last line feed.
std::size_t ProgressWidth = 0;

std::string Formatted(const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.pop_back();
  return text;
}

// Characters, not bytes: the UTF-8 continuation bytes take no place.
std::size_t ShownWidth(const std::string& text, std::size_t start, std::size_t end) {
  std::size_t width = 0;
  for (std::size_t i = start; i < end; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++width;
  return width;
}

// What ends the part of a line that stands over a progress line, so that no
// end of the longer line stays visible behind the new one.
std::string ClearingAfter(std::size_t shownWidth) {
  if (ClearsLines) return "\x1B[K";
  return std::string(ProgressWidth > shownWidth ? ProgressWidth - shownWidth : 0, ' ');
}

// What a terminal is sent in place of `text`: every marker as the UTF-8
// square, and a line written over a progress line clears what is left of it.
std::string ForTerminal(const std::string& text) {
  std::string shown;
  const std::size_t lineEnd = text.find('\n');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == lineEnd && i > 0 && OverProgressLine) shown += ClearingAfter(ShownWidth(text, 0, i));
    if (static_cast<unsigned char>(text[i]) == 0xFE)
      shown += "\xE2\x96\xA0";
    else
      shown += text[i];
  }
  return shown;
}

void NoteLinePosition(const std::string& text) {
  const std::size_t lastLineFeed = text.rfind('\n');
  if (lastLineFeed != std::string::npos) {
    OverProgressLine = false;
    ProgressWidth = 0;
  }
  if (text.back() != '\r') return;
  const std::size_t start = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
  const std::size_t width = ShownWidth(text, start, text.size() - 1);
  OverProgressLine = true;
  if (width > ProgressWidth) ProgressWidth = width;
}

void PrintList(const char* format, va_list arguments) {
  const std::string text = Formatted(format, arguments);
  if (text.empty()) return;
  WriteConsoleStream(Messages, ToTerminal ? ForTerminal(text) : text, ToTerminal);
  NoteLinePosition(text);
}

void UseMessageStream(ConsoleStream stream) {
  Messages = stream;
  const ConsoleStreamKind kind = PrepareConsoleStream(stream);
  SetTerminalOutput(kind.terminal, kind.clearsLines);
}

}  // namespace

void SetTerminalOutput(bool terminal, bool clearsLines) {
  ToTerminal = terminal;
  ClearsLines = clearsLines;
  OverProgressLine = false;
  ProgressWidth = 0;
}

void UseStandardOutput() { UseMessageStream(ConsoleStream::Output); }

void UseStandardError() { UseMessageStream(ConsoleStream::Error); }

bool StandardOutputIsTerminal() { return PrepareConsoleStream(ConsoleStream::Output).terminal; }

void Print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintList(format, arguments);
  va_end(arguments);
}

void Fatal(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintList(format, arguments);
  va_end(arguments);
  throw ProgramExit{1};
}

void EndProgram(int status) { throw ProgramExit{status}; }
