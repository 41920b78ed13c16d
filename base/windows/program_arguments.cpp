/*
 * Splits the system's UTF-16 command line and narrows each argument; argc and argv serve only when
 * that splitting fails.
 */
#include "base/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "base/windows/wide_text.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrowed(wide[i]));
  LocalFree(wide);
  return arguments;
}
