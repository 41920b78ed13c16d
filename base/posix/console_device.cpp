/*
 * Asks isatty once and gives both fields of the result that answer; each text written is flushed
 * at once.
 */
#include "base/console_device.h"

#include <unistd.h>

#include <cstdio>

StandardOutputKind PrepareStandardOutput() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  return {terminal, terminal};
}

void WriteStandardOutput(const std::string& text, bool) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
