// Folders of the tests' own, under the system's temporary folder.
#pragma once

#include <string>

// Makes a fresh folder "sorvela-test-XXXXXX" and returns its path.
std::string MakeScratchDirectory();

// A fresh folder, removed with everything in it when the object goes.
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
