#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

bool MarkerAsUtf8 = false;

std::string WithConsoleMarker(const char* format) {
  std::string text(format);
  if (!MarkerAsUtf8) return text;
  std::string mapped;
  for (char c : text) {
    if (static_cast<unsigned char>(c) == 0xFE)
      mapped += "\xE2\x96\xA0";
    else
      mapped += c;
  }
  return mapped;
}

void PrintList(const char* format, va_list arguments) {
  std::string mapped = WithConsoleMarker(format);
  std::vfprintf(stdout, mapped.c_str(), arguments);
  std::fflush(stdout);
}

}  // namespace

void SetMarkerForTerminal(bool terminal) { MarkerAsUtf8 = terminal; }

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
