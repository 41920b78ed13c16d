#include <unistd.h>

#include <cstdio>

#include "base/console.h"
#include "app/program.h"
#include "base/interrupts.h"
#include "base/run_settings.h"

int main(int argc, char** argv) {
  InstallInterruptHandlers();
  SetTerminalOutput(isatty(STDOUT_FILENO) == 1);
  int status;
  try {
    status = RunProgram(argc, argv);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  ResetRunState();
  std::fflush(stdout);
  return status;
}
