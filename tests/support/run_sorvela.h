// Running the built program as a user would, in a scratch directory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended the run
  std::string out;  // everything written to standard output
  std::string err;  // standard error, which the program never uses
};

// No run of the small fixtures comes near this; a run still going then is
// killed (status 137), so that a program that hangs fails its test at once.
inline constexpr std::chrono::seconds RunLimit{60};

// The program started with `args` in `directory`, no standard input, its
// standard output read through a pipe while it runs. `wrapper` (a program
// and its arguments) runs the binary when given.
class RunningSorvela {
 public:
  RunningSorvela(const std::vector<std::string>& args, const std::string& directory,
                 const std::vector<std::string>& wrapper = {}, std::chrono::seconds limit = RunLimit);
  ~RunningSorvela();
  RunningSorvela(const RunningSorvela&) = delete;
  RunningSorvela& operator=(const RunningSorvela&) = delete;

  // Reads standard output until it holds `text`; false when the output
  // ended, or the limit passed, before that.
  bool WaitForOutput(const std::string& text);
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

RunResult RunSorvela(const std::vector<std::string>& args, const std::string& directory,
                     const std::vector<std::string>& wrapper = {}, std::chrono::seconds limit = RunLimit);

// A wrapper that runs the binary as an unprivileged user, for tests of files
// it must not be allowed to open: none when the tests do not run as root,
// nothing when they do and setpriv is missing (the test is then skipped).
std::optional<std::vector<std::string>> UnprivilegedWrapper();

// Makes `path` a device node that behaves as /dev/full does (character device
// 1:7, every write fails for want of space), so that the full-disk cases
// write through nothing outside their own folder. False when the node cannot
// be made or does not act so (not root, a file system without devices): the
// case is then skipped.
bool MakeFullDevice(const std::string& path);

// Runs the binary with `args` in `directory` on a pseudo-terminal of 80
// columns; `out` is everything the terminal received.
RunResult RunSorvelaOnTerminal(const std::vector<std::string>& args, const std::string& directory,
                               std::chrono::seconds limit = RunLimit);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The banner and the line after the command line, as every run prints them.
inline const std::string Banner = "\nSorvela v1.5\n\n";
