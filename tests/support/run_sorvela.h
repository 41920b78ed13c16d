// Running the built program as a user would, in a scratch directory.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  int status = -1;
  std::string out;  // everything written to standard output
  std::string err;  // standard error, which the program never uses
};

// Runs the sorvela binary with `args` in `directory`; no standard input.
// `wrapper` (a program and its arguments) runs the binary when given.
RunResult RunSorvela(const std::vector<std::string>& args, const std::string& directory,
                     const std::vector<std::string>& wrapper = {});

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
