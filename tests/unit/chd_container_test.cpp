/*
 * Checks the CHD reader against sample images whose contents are known. The Samples table holds
 * the expected header, tracks and codec use of each image; one test compares them with what
 * ChdFile parsed, the other decodes the hunks. Both skip when the samples are not there.
 */
#include "disc/chd/container.h"
#include "tests/support/chd_samples.h"

#include <gtest/gtest.h>

#include "disc/chd/codecs.h"
#include "tests/unit/chd_reading.h"

namespace {

struct TrackRow {
  int number;
  const char* type;
  std::int64_t frames, pregap;
  bool held;
  std::int64_t firstFrame;
};

// The numbers hang together: a hunk of 19584 bytes holds 8 frames of 2448, so 1204 frames take
// 150.5 hunks, counted as 151.
struct SampleCase {
  const char* file;
  std::uint32_t hunks;
  std::uint64_t logical;
  std::vector<TrackRow> tracks;
  // Hunks per codec slot, and copies of earlier hunks.
  std::vector<int> perSlot;
};

// The frames add up to 1794, yet the image holds 4396608 / 2448 = 1796: the last track's 822 are
// padded to 824, a multiple of four. Each firstFrame is the sum of the frames before it, which
// here include the held pregaps.
const std::vector<TrackRow> Vcd11Tracks{
    {1, "MODE2_RAW", 300, 0, false, 0}, {2, "MODE2_RAW", 672, 150, true, 300}, {3, "MODE2_RAW", 822, 150, true, 972}};

const std::vector<SampleCase> Samples{
    {"vcd11_default.chd", 225, 4396608, Vcd11Tracks, {196, 29, 0, 0}},
    {"vcd11_cdzl.chd", 225, 4396608, Vcd11Tracks, {225, 0, 0, 0}},
    {"av_cdfl.chd", 151, 1204 * 2448,
     {{1, "MODE2_RAW", 300, 0, false, 0}, {2, "AUDIO", 600, 150, true, 300}, {3, "AUDIO", 303, 150, false, 900}},
     {151, 0, 0, 0}},
};

TEST(ChdSamples, HeaderTracksAndMapAreAsWritten) {
  SKIP_WITHOUT_CHD_SAMPLES();
  for (const SampleCase& c : Samples) {
    SCOPED_TRACE(c.file);
    const ChdFile chd(SampleChd(c.file));
    EXPECT_EQ(chd.Version(), 5);
    EXPECT_EQ(chd.HunkBytes(), 19584u);
    EXPECT_EQ(chd.HunkCount(), c.hunks);
    EXPECT_EQ(chd.LogicalBytes(), c.logical);
    // Stops the test on a mismatch, as the loop indexes both lists by the same i.
    ASSERT_EQ(chd.Tracks().size(), c.tracks.size());
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
      const ChdTrack& track = chd.Tracks()[i];
      const TrackRow& row = c.tracks[i];
      EXPECT_EQ(track.Number, row.number);
      EXPECT_EQ(track.Type, row.type);
      EXPECT_EQ(track.Subtype, "NONE");
      EXPECT_EQ(track.DataSize, 2352u);
      EXPECT_EQ(track.SubSize, 0u);
      EXPECT_EQ(track.Frames, row.frames) << "track " << row.number;
      EXPECT_EQ(track.Pregap, row.pregap) << "track " << row.number;
      EXPECT_EQ(track.PregapHeld, row.held) << "track " << row.number;
      EXPECT_EQ(track.FirstFrame, row.firstFrame) << "track " << row.number;
    }
    // One counter for each of the four codec slots in the header; entry.codec is the index.
    std::vector<int> perSlot(4);
    for (const ChdHunkEntry& entry : chd.Map())
      if (entry.kind == ChdHunkEntry::Kind::Compressed) ++perSlot[entry.codec];
    // Copies of earlier hunks take that hunk's entry, so they count with it.
    int compressed = 0;
    for (int n : perSlot) compressed += n;
    // Fails if any hunk is stored in another way than compressed, as the counts would then fall
    // short of the total.
    EXPECT_EQ(compressed, static_cast<int>(c.hunks));
    {
      EXPECT_EQ(perSlot, c.perSlot);
    }
  }
}

TEST(ChdSamples, EveryHunkDecodesAndTheRawSha1Matches) {
  SKIP_WITHOUT_CHD_SAMPLES();
  for (const SampleCase& c : Samples) {
    SCOPED_TRACE(c.file);
    const ChdFile chd(SampleChd(c.file));
    EXPECT_TRUE(chd.RecordsRawSha1());
    // The expected result is an empty string, so a failure prints the text that came back.
    EXPECT_EQ(DecodeEveryHunk(chd), "");
  }
}

}  // namespace
