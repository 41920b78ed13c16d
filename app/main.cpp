/*
 * Prepares the streams and interrupt handling, runs the program once on its arguments, and turns
 * either its return value or a thrown ProgramExit into the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/console.h"
#include "base/interrupts.h"
#include "base/program_arguments.h"
#include "base/run_settings.h"
#include "base/system_file.h"

int main(int argc, char** argv) {
  ReserveStandardStreams();
  InstallInterruptHandlers();
  UseStandardOutput();
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);  // argv[argc], as the system gives it
  int status;
  try {
    status = RunProgram(static_cast<int>(arguments.size()), pointers.data());
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  // Reached after a stop too, so an output left open is abandoned before the process ends.
  ResetRunState();
  std::fflush(stdout);
  return status;
}
