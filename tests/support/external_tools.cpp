/*
 * Runs a shell command line through popen and turns the way it ended into a single number, which
 * RunTool then presents as a gtest assertion.
 */
#include "tests/support/external_tools.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

ToolRun RunToolCommand(const std::string& command, const std::string& dir) {
  // `timeout` first asks the tool to stop, then kills it 5 s later if it is still there. `dir`
  // stands in single quotes, so it must not contain one.
  const std::string line = "cd '" + dir + "' && timeout -k 5 " + std::to_string(ToolLimit.count()) + " " + command +
                           " </dev/null 2>&1";
  ToolRun run;
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  // Reading to the end before pclose keeps a talkative tool from blocking on a full pipe.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

testing::AssertionResult RunTool(const std::string& command, const std::string& dir) {
  const ToolRun run = RunToolCommand(command, dir);
  if (run.status == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << command << "\nin " << dir << " ended with status " << run.status
                                     << (run.status == 124 ? ", stopped after " + std::to_string(ToolLimit.count()) + " s" : "")
                                     << ", saying:\n" << run.output;
}

bool Installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
