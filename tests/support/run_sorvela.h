// Running the built program as a user would, in a scratch directory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended the run
  std::string out;  // everything written to standard output
  std::string err;  // standard error, which the program never uses
};

// No run of the small fixtures comes near this; a run still going then is
// killed (status 137), so that a program that hangs fails its test at once.
inline constexpr std::chrono::seconds RunLimit{60};

// A program started in `directory` (`command`: the program and its
// arguments), no standard input, its standard output read through a pipe
// while it runs.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& command, const std::string& directory,
                 std::chrono::seconds limit = RunLimit);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads standard output until it holds `text`; false when the output
  // ended, or the limit passed, before that.
  bool WaitForOutput(const std::string& text);
  // Sends `signal`; under wine, SIGINT reaches a Windows program as Ctrl-C.
  void Signal(int signal);
  // Closes the reading end of standard output, as a pager that quits does.
  void CloseOutput();
  // Reads the rest of the output and waits for the end of the run.
  RunResult Finish();

 private:
  // One read of standard output; false at its end or at the limit.
  bool ReadSome();

  pid_t pid_ = -1;
  int out_ = -1;
  std::string errPath_;
  std::string captureDir_;
  std::string output_;
  bool killed_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// The program under test started with `args`. `wrapper` (a program and its
// arguments) runs it when given. The program is the built sorvela, or the one
// that the environment names (see TestedCommand).
class RunningSorvela : public RunningProgram {
 public:
  RunningSorvela(const std::vector<std::string>& args, const std::string& directory,
                 const std::vector<std::string>& wrapper = {}, std::chrono::seconds limit = RunLimit);
};

RunResult RunSorvela(const std::vector<std::string>& args, const std::string& directory,
                     const std::vector<std::string>& wrapper = {}, std::chrono::seconds limit = RunLimit);

// A wrapper that runs the binary as an unprivileged user, for tests of files
// it must not be allowed to open: none when the tests do not run as root,
// nothing when they do and setpriv is missing, or for the Windows build
// (the test is then skipped).
std::optional<std::vector<std::string>> UnprivilegedWrapper();

// Makes `path` a device node that behaves as /dev/full does (character device
// 1:7, every write fails for want of space), so that the full-disk cases
// write through nothing outside their own folder. False when the node cannot
// be made or does not act so (not root, a file system without devices): the
// case is then skipped.
bool MakeFullDevice(const std::string& path);

// What starts the program under test: the built sorvela; or, when
// SORVELA_TEST_BINARY names another build (sorvela.exe), that one through the
// launcher that SORVELA_TEST_LAUNCHER names (tools/wine_run.sh), if any.
std::vector<std::string> TestedCommand();

// `wrapper`, then TestedCommand, then `args`.
std::vector<std::string> SorvelaCommand(const std::vector<std::string>& args, const std::vector<std::string>& wrapper);

// True when the tests run the Windows build, sorvela.exe through wine.
bool TestsWindowsBuild();

// A Windows program of the tests that the Windows build put beside
// sorvela.exe (`name` without ".exe"), started through the same launcher.
std::vector<std::string> WindowsHelperCommand(const std::string& name, const std::vector<std::string>& args);

// Skips the rest of a test that cannot hold for the Windows build; `reason`
// says why in one line.
#define SKIP_ON_WINDOWS(reason)                                          \
  do {                                                                   \
    if (TestsWindowsBuild()) GTEST_SKIP() << "not on Windows: " << reason; \
  } while (false)

// Runs the binary with `args` in `directory` on a pseudo-terminal of 80
// columns (through `wrapper` when given, as RunSorvela does); `out` is
// everything the terminal received.
RunResult RunSorvelaOnTerminal(const std::vector<std::string>& args, const std::string& directory,
                               const std::vector<std::string>& wrapper = {}, std::chrono::seconds limit = RunLimit);

// The banner and the line after the command line, as every run prints them.
inline const std::string Banner = "\nSorvela v1.5\n\n";
