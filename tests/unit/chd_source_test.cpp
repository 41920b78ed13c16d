// A CHD read as the BIN of its CUE sheet, in-process: reads of any size at
// any offset give the same bytes as one read of the whole BIN (sectors
// split between reads, audio samples split between bytes), and a read
// ends at the end of the BIN.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/console.h"
#include "disc/chd/format.h"
#include "disc/chd/source.h"
#include "tests/support/chd_samples.h"
#include "tests/support/chd_writer.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string Samples = std::string(SORVELA_SHARED_SAMPLES) + "/chd/";

std::unique_ptr<ChdSource> Open(const char* sample) {
  return std::make_unique<ChdSource>(std::make_unique<ChdFile>(Samples + sample), sample, false);
}

std::vector<std::uint8_t> Whole(ChdSource& source) {
  std::vector<std::uint8_t> bin(source.Size());
  EXPECT_EQ(source.ReadAt(bin.data(), bin.size(), 0), bin.size());
  return bin;
}

class ChdSourceSample : public testing::TestWithParam<const char*> {};

TEST_P(ChdSourceSample, ReadsInPiecesGiveTheWholeBin) {
  SKIP_WITHOUT_CHD_SAMPLES();
  const std::unique_ptr<ChdSource> source = Open(GetParam());
  const std::vector<std::uint8_t> bin = Whole(*source);
  for (const std::size_t piece : {1, 3, 2351, 2353, 19585}) {
    // Forwards, and from the end backwards, as a search that steps back reads.
    for (const bool backwards : {false, true}) {
      std::vector<std::uint8_t> read(bin.size());
      const std::uint64_t pieces = (bin.size() + piece - 1) / piece;
      for (std::uint64_t p = 0; p < pieces; ++p) {
        const std::uint64_t at = (backwards ? pieces - 1 - p : p) * piece;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece, bin.size() - at));
        ASSERT_EQ(source->ReadAt(read.data() + at, want, at), want) << piece << " at " << at;
      }
      EXPECT_TRUE(read == bin) << "pieces of " << piece << (backwards ? ", backwards" : "");
    }
  }
}

TEST_P(ChdSourceSample, AReadEndsAtTheEndOfTheBin) {
  SKIP_WITHOUT_CHD_SAMPLES();
  const std::unique_ptr<ChdSource> source = Open(GetParam());
  const std::vector<std::uint8_t> bin = Whole(*source);
  const std::uint64_t size = source->Size();
  ASSERT_EQ(size, source->TrackStarts().back());
  std::vector<std::uint8_t> tail(100, 0xEE);
  ASSERT_EQ(source->ReadAt(tail.data(), tail.size(), size - 10), 10u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, bin.end() - 10));
  EXPECT_EQ(tail[10], 0xEE) << "nothing is written past the BIN's bytes";
  EXPECT_EQ(source->ReadAt(tail.data(), tail.size(), size), 0u);
  EXPECT_EQ(source->ReadAt(tail.data(), tail.size(), size + 5000), 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, ChdSourceSample, testing::Values("vcd11_default.chd", "av_cdfl.chd"));

// The BIN of the samples: each track's sectors after the one before, 2352
// bytes a sector (the frames of the CHD pad each track to a multiple of 4).
TEST(ChdSource, TracksFollowEachOtherInTheBin) {
  SKIP_WITHOUT_CHD_SAMPLES();
  const std::unique_ptr<ChdSource> source = Open("av_cdfl.chd");
  EXPECT_EQ(source->TrackStarts(), (std::vector<std::uint64_t>{0, 300 * 2352, 900 * 2352, 1203 * 2352}));
}

// The largest hunks chdman writes (-hs 1047744, 428 frames), every one of
// its own bytes: the whole disc read at once hands the SHA-1 check hunks
// faster than it hashes them, so its copies are all taken, again and again,
// and a sound disc must pass.
TEST(ChdSource, TheLargestHunksPassTheirChecksum) {
  constexpr std::uint32_t HunkBytes = 428 * 2448;
  constexpr std::uint32_t Hunks = 48;
  Bytes logical(std::size_t{Hunks} * HunkBytes);
  for (std::size_t i = 0; i < logical.size(); ++i) logical[i] = static_cast<std::uint8_t>(i / 2448 * 13 + i % 2448 / 64);
  const ScratchDir dir;
  const std::string track = "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:" + std::to_string(Hunks * 428) +
                            " PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";
  WriteFile(dir / "disc.chd", ChdBytes(ChdPlanned(logical, 5, HunkBytes, {ChdTag("zstd")},
                                                  {ChdTextEntry(ChdTag("CHT2"), track)})));
  for (int run = 0; run < 3; ++run) {
    ChdSource source(std::make_unique<ChdFile>(dir / "disc.chd"), "disc.chd", true);
    std::vector<std::uint8_t> bin(source.Size());
    try {
      EXPECT_EQ(source.ReadAt(bin.data(), bin.size(), 0), bin.size());
    } catch (const ProgramExit& exit) {
      FAIL() << "the sound disc was refused, status " << exit.status;
    }
  }
}

}  // namespace
