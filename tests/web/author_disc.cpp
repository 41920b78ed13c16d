// Authors the Video CD 2.0 disc of the segment item tests into a folder, for
// the browser tests (which compare -items there): author_disc FOLDER. Writes
// FOLDER/disc.cue and FOLDER/disc.bin; exits 1 when a tool failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/authored_discs.h"

namespace {

std::string Folder;

TEST(AuthorDisc, VideoCd2) {
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(AuthoredKind::VideoCd2, Folder, disc));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: author_disc FOLDER\n");
    return 2;
  }
  Folder = argv[1];
  std::filesystem::create_directories(Folder);
  return RUN_ALL_TESTS();
}
