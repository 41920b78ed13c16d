#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

bool ToTerminal = false;
// True while the cursor stands at the start of a progress line, one that
// ended in a carriage return and is still on the screen.
bool OverProgressLine = false;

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

// What a terminal is sent in place of `text`: every marker as the UTF-8
// square, and a line written over a progress line clears what is left of
// it, so that no end of the longer line stays visible behind the new one.
std::string ForTerminal(const std::string& text) {
  std::string shown;
  const std::size_t lineEnd = text.find('\n');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == lineEnd && i > 0 && OverProgressLine) shown += "\x1B[K";
    if (static_cast<unsigned char>(text[i]) == 0xFE)
      shown += "\xE2\x96\xA0";
    else
      shown += text[i];
  }
  return shown;
}

void PrintList(const char* format, va_list arguments) {
  const std::string text = Formatted(format, arguments);
  if (text.empty()) return;
  const std::string shown = ToTerminal ? ForTerminal(text) : text;
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  if (text.find('\n') != std::string::npos) OverProgressLine = false;
  if (text.back() == '\r') OverProgressLine = true;
}

}  // namespace

void SetTerminalOutput(bool terminal) {
  ToTerminal = terminal;
  OverProgressLine = false;
}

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
