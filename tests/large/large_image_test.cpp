// An image beyond 4 GiB: a sparse BIN of just over 4.5 GiB whose one short
// MPEG track lies past the 4.5 GiB mark, found and copied exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Searching 4.5 GiB takes a while in the sanitizer build.
constexpr std::chrono::seconds LargeRunLimit{800};

constexpr std::int64_t TrackLba = 2054400;  // 456:32:00, byte 4,831,948,800
constexpr int TrackSectors = 10;

class LargeImage : public testing::Test {
 protected:
  void SetUp() override {
    stream_ = MpegStream(TrackSectors);
    const std::string image = dir_ / "big.bin";
    WriteFile(image, {});
    std::filesystem::resize_file(image, (TrackLba + TrackSectors) * 2352);
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(TrackLba * 2352);
    const Bytes sectors = RawSectorsOf(stream_, static_cast<int>(TrackLba));
    file.write(reinterpret_cast<const char*>(sectors.data()), static_cast<std::streamsize>(sectors.size()));
    ASSERT_TRUE(file.good());
    WriteText(dir_ / "big.cue",
              "FILE \"big.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
              "  TRACK 02 MODE2/2352\n    INDEX 01 456:32:00\n");
  }

  ScratchDir dir_;
  Bytes stream_;
};

TEST_F(LargeImage, Cue2MpgListsAndCopiesTheTrackBeyondFourGibibytes) {
  RunResult run = RunSorvela({"-cue2mpg", "big", "movie"}, dir_.path(), {}, LargeRunLimit);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("    0        00:00.00     2352 bytes/sector            0      4831948800\n"
                         "    1        456:32.00     2352 bytes/sector    4831948800      4831972320\n"),
            std::string::npos)
      << run.out;
  // The last sector of the image yields nothing.
  EXPECT_EQ(ReadFile(dir_ / "movie.mpg"), stream_);
}

TEST_F(LargeImage, Raw2MpgSearchesPastFourGibibytes) {
  RunResult run = RunSorvela({"-raw2mpg", "big.bin", "movie"}, dir_.path(), {}, LargeRunLimit);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\xFE 99%\r"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "movie.mpg"), stream_);
}

TEST(LargeImageCleanup, ScratchFilesAreRemoved) {
  std::string path;
  {
    ScratchDir dir;
    path = dir / "big.bin";
    WriteFile(path, {});
    std::filesystem::resize_file(path, 5'000'000'000);
  }
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
