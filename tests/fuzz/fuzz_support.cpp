/*
 * Makes one scratch directory per process on first request and silences stdout in the same step,
 * so a target must ask for it before printing.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string MakeDirectory() {
  // Output would only slow the search down.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  // mkdtemp overwrites the six X's in place, hence a writable string.
  std::string pattern = "/tmp/sorvela-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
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
