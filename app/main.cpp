#include <unistd.h>

#include <cstdio>

#include "app/console.h"
#include "app/program.h"
#include "app/run_settings.h"

int main(int argc, char** argv) {
  SetMarkerForTerminal(isatty(STDOUT_FILENO) == 1);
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
