/*
 * Checks what a run of the program left behind, using its captured output and the names and
 * contents of the files in a scratch folder. The two functions that start a run pass its results
 * to the listing, opening and movie helpers here. Mismatches are reported with EXPECT macros, so
 * one failure doesn't stop the checks after it.
 */
#include "tests/support/disc_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/expected.h"

std::vector<std::string> FilesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  // Directory iteration has no set order, and callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ListingOf(const std::string& out) {
  const std::size_t start = out.find(ListingHeading);
  if (start == std::string::npos) return {};
  // The 2 keeps both newlines of the blank line in the listing.
  return out.substr(start, out.find("\n\n", start) + 2 - start);
}

void ExpectMovies(const ScratchDir& dir, const std::vector<Movie>& movies) {
  for (const std::string& name : FilesIn(dir)) {
    if (!name.starts_with("out")) continue;
    // Stays null for an output file that isn't listed, which must then be empty.
    const Bytes* expected = nullptr;
    for (const auto& [file, stream] : movies)
      if (name == file) expected = stream;
    EXPECT_EQ(ReadFile(dir / name), expected ? *expected : Bytes{}) << name;
  }
  // The loop above sees only files that exist, so a missing movie is caught here.
  for (const Movie& movie : movies) EXPECT_TRUE(FileExists(dir / movie.first)) << movie.first;
}

std::string Cue2MpgOpening(const std::string& input) {
  return Banner + "CUE source --> " + input + "\nMPEG destination --> out.mpg\nExtraction method --> cue2mpg\n";
}

void ExpectRefusedBeforeAnyOutput(const ScratchDir& dir, const std::string& input, const std::string& problem) {
  // Must be taken before the run, to show that it added or removed no file.
  const std::vector<std::string> before = FilesIn(dir);
  RunResult run = RunSorvela({"-cue2mpg", input, "out"}, dir.path());
  EXPECT_EQ(run.out, Cue2MpgOpening(input) + "Error in " + problem + ".\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), before);
}

void ExpectMoviesUnderFix(const ScratchDir& dir, const std::string& input, const std::string& listing,
                          const std::vector<Movie>& movies) {
  RunResult run = RunSorvela({"-cue2mpg", "-fix", input, "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  if (!listing.empty()) {
    EXPECT_EQ(ListingOf(run.out), listing);
  }
  EXPECT_TRUE(run.out.ends_with("\xFE completed. Track(s) written.\n\n\xFE 2 MPEG block correction(s) applied.\n\n"))
      << run.out;
  ExpectMovies(dir, movies);
}
