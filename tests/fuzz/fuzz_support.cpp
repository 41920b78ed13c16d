#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The folder's name for its removal at exit, kept apart from the string
// FuzzDirectory hands out, which is destroyed before the handler runs.
char createdDirectory[4096];

void RemoveCreatedDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(createdDirectory, ignored);
}

// A folder of its own under TMPDIR (the replay tests point it into the build
// tree), removed when the target exits.
std::string MakeDirectory() {
  // Output would only slow the search down.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  const char* parent = std::getenv("TMPDIR");
  std::string pattern = std::string(parent != nullptr && *parent != '\0' ? parent : "/tmp") + "/sorvela-fuzz-XXXXXX";
  if (pattern.size() >= sizeof createdDirectory || mkdtemp(pattern.data()) == nullptr) std::abort();
  std::memcpy(createdDirectory, pattern.c_str(), pattern.size() + 1);
  std::atexit(RemoveCreatedDirectory);
  return pattern;
}

}  // namespace

const std::string& FuzzDirectory() {
  static const std::string directory = MakeDirectory();
  return directory;
}

void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
