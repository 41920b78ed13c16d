#include "base/path_rules.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "base/output_replacement.h"

namespace {

struct PathCase {
  const char* path;
  const char* folder;
  bool absolute;
};

// Each system's own rules; the build holds one of them.
const PathCase PosixCases[] = {
    {"/tmp/disc.cue", "/tmp/", true},
    {"sub/disc.cue", "sub/", false},
    {"disc.cue", "", false},
    {"sub\\disc.cue", "", false},  // a backslash is part of the name
    {"C:\\VCD\\MOVIE.BIN", "", false},
};

const PathCase WindowsCases[] = {
    {"C:\\VCD\\MOVIE.BIN", "C:\\VCD\\", true},
    {"\\\\server\\share\\disc.cue", "\\\\server\\share\\", true},
    {"\\VCD\\disc.cue", "\\VCD\\", true},
    {"C:disc.cue", "C:", true},  // the current folder of drive C
    {"sub/disc.cue", "sub/", false},
    {"..\\sub/disc.cue", "..\\sub/", false},
    {"disc.cue", "", false},
};

}  // namespace

TEST(PathRules, FolderAndAbsolutenessFollowTheSystem) {
  const bool windows = IsFolderSeparator('\\');
  EXPECT_TRUE(IsFolderSeparator('/'));
  for (const PathCase& c : windows ? std::span<const PathCase>(WindowsCases) : std::span<const PathCase>(PosixCases)) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
  }
}

TEST(PathRules, TemporaryLiesBesideTheFileItReplaces) {
  const std::string folder = IsFolderSeparator('\\') ? "C:\\VCD\\" : "/tmp/";
  EXPECT_EQ(TemporaryName(folder + "movie.mpg", 0), folder + ".movie.mpg.part");
  EXPECT_EQ(TemporaryName(folder + "movie.mpg", 7), folder + ".movie.mpg.7.part");
  // The folder entry keeps room for the suffix.
  const std::string longName(300, 'n');
  EXPECT_EQ(TemporaryName(folder + longName, 12), folder + "." + longName.substr(0, 246) + ".12.part");
}
