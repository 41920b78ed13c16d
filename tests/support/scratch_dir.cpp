/*
 * Makes randomly named folders and ties the life of one to a ScratchDir object.
 */
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <random>
#include <stdexcept>

std::string MakeScratchDirectory() {
  static std::mt19937_64 names{std::random_device{}()};
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (std::uint64_t bits = names(); suffix.size() < 6; bits /= 36) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
    const std::filesystem::path folder = temporary / ("sorvela-test-" + suffix);
    std::error_code failed;
    // This is false for a name already taken as well, so another is drawn and no two callers share
    // a folder.
    if (std::filesystem::create_directory(folder, failed)) return folder.generic_string();
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::ScratchDir() : path_(MakeScratchDirectory()) {}

ScratchDir::~ScratchDir() {
  // With an error code, remove_all reports a failed removal without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
