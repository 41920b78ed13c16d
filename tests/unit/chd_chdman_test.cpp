// CHDs that chdman makes from a small disc cut from the samples' sectors
// (Form 1 sectors with their ECC, MPEG sectors, audio with a held and a
// virtual pregap): every codec list chdman writes and three hunk sizes give
// back the disc's BIN through the decoded hunks.
#include <gtest/gtest.h>

#include "disc/chd/codecs.h"
#include "disc/chd/container.h"
#include "disc/chd/format.h"
#include "tests/support/external_tools.h"
#include "tests/support/chd_samples.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/chd_reading.h"

namespace {

constexpr std::size_t SectorBytes = 2352;

Bytes Sectors(const Bytes& bin, std::size_t first, std::size_t count) {
  return Slice(bin, first * SectorBytes, count * SectorBytes);
}

// Track 1: 150 Form 1 sectors; track 2: a held pregap of 20 sectors and 200
// MPEG sectors; track 3: audio, 111 frames (so padded) after a pregap that
// is not held.
struct SmallDisc {
  Bytes bin;
  std::string sheet;
};

SmallDisc CutSmallDisc() {
  const ChdFile vcd(SampleChd("vcd11_default.chd"));
  const ChdFile av(SampleChd("av_cdfl.chd"));
  const Bytes vcdBin = BinOfTracks(vcd), avBin = BinOfTracks(av);
  SmallDisc disc;
  disc.bin = Concat({Sectors(vcdBin, 0, 150), Sectors(vcdBin, 300, 220), Sectors(avBin, 450, 111)});
  disc.sheet =
      "FILE \"small.bin\" BINARY\n"
      "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
      "  TRACK 02 MODE2/2352\n    INDEX 00 00:02:00\n    INDEX 01 00:02:20\n"
      "  TRACK 03 AUDIO\n    PREGAP 00:00:20\n    INDEX 01 00:04:70\n";
  return disc;
}

// The small disc as small.bin and small.cue in `dir`.
SmallDisc WriteSmallDisc(const ScratchDir& dir) {
  SmallDisc disc = CutSmallDisc();
  WriteFile(dir / "small.bin", disc.bin);
  WriteText(dir / "small.cue", disc.sheet);
  return disc;
}

struct MadeChd {
  const char* options;
  std::uint32_t hunkBytes;
  const char* used;  // a codec that some hunk must use; "" for an uncompressed CHD
};

const std::vector<MadeChd> Made{
    {"", 19584, "cdlz"},
    {"-c cdlz", 19584, "cdlz"},
    {"-c cdzl", 19584, "cdzl"},
    {"-c cdfl", 19584, "cdfl"},
    {"-c none", 19584, ""},
    {"-c lzma,zlib,huff,flac", 19584, "flac"},
    {"-c huff", 19584, "huff"},
    {"-c zlib", 19584, "zlib"},
    {"-hs 4896", 4896, "cdlz"},
    {"-hs 4896 -c cdfl", 4896, "cdfl"},
    {"-hs 4896 -c huff", 4896, "huff"},
    {"-hs 66096", 66096, "cdlz"},
    {"-hs 66096 -c cdzl", 66096, "cdzl"},
    {"-hs 66096 -c lzma,zlib,huff,flac", 66096, "lzma"},
};

// Whether some hunk is compressed with `codec`; for "", whether none is.
bool UsesCodec(const ChdFile& chd, const std::string& codec) {
  for (const ChdHunkEntry& entry : chd.Map())
    if (entry.kind == ChdHunkEntry::Kind::Compressed && (codec.empty() || ChdTagText(chd.Codecs()[entry.codec]) == codec))
      return !codec.empty();
  return codec.empty();
}

// The first compressed hunk decodes whole, and not without its last byte.
void ExpectCutHunkRefused(const ChdFile& chd, const std::string& path) {
  const Bytes file = ReadFile(path);
  for (const ChdHunkEntry& entry : chd.Map()) {
    if (entry.kind != ChdHunkEntry::Kind::Compressed) continue;
    const std::uint32_t codec = chd.Codecs()[entry.codec];
    const Bytes compressed = Slice(file, static_cast<std::size_t>(entry.offset), entry.length);
    Bytes hunk(chd.HunkBytes());
    EXPECT_TRUE(DecodeChdHunkData(codec, compressed, hunk)) << ChdTagText(codec);
    EXPECT_FALSE(DecodeChdHunkData(codec, std::span(compressed).first(compressed.size() - 1), hunk))
        << ChdTagText(codec) << " without its last byte";
    return;
  }
}

TEST(ChdFromChdman, EveryCodecListAndHunkSizeGivesTheBinBack) {
  SKIP_WITHOUT_CHD_SAMPLES();
  if (!Installed("chdman")) GTEST_SKIP() << "chdman is not installed";
  const ScratchDir dir;
  const SmallDisc disc = WriteSmallDisc(dir);
  for (const MadeChd& made : Made) {
    SCOPED_TRACE(made.options);
    std::remove((dir / "small.chd").c_str());
    ASSERT_TRUE(RunTool(std::string("chdman createcd -i small.cue -o small.chd ") + made.options, dir.path()));
    const ChdFile chd(dir / "small.chd");
    EXPECT_EQ(chd.HunkBytes(), made.hunkBytes);
    EXPECT_TRUE(UsesCodec(chd, made.used)) << made.used;
    EXPECT_EQ(chd.RecordsRawSha1(), *made.used != 0);
    ASSERT_EQ(chd.Tracks().size(), 3u);
    const ChdTrack& audio = chd.Tracks()[2];
    EXPECT_EQ(audio.Type, "AUDIO");
    EXPECT_EQ(audio.Frames, 111);
    EXPECT_EQ(audio.Pregap, 20);
    EXPECT_FALSE(audio.PregapHeld);
    EXPECT_EQ(audio.FirstFrame, 372);
    EXPECT_TRUE(chd.Tracks()[1].PregapHeld);
    EXPECT_EQ(chd.LogicalBytes(), 484u * ChdFile::FrameBytes);
    EXPECT_EQ(DecodeEveryHunk(chd), "");
    ExpectCutHunkRefused(chd, dir / "small.chd");
    const Bytes bin = BinOfTracks(chd);
    ASSERT_EQ(bin.size(), disc.bin.size());
    const auto differ = std::mismatch(bin.begin(), bin.end(), disc.bin.begin());
    EXPECT_TRUE(differ.first == bin.end()) << "first difference at byte " << (differ.first - bin.begin());
  }
}

// A child CHD names its parent by SHA-1 and is refused before anything of
// it is read.
TEST(ChdFromChdman, ChildIsRefusedNamingItsParent) {
  SKIP_WITHOUT_CHD_SAMPLES();
  if (!Installed("chdman")) GTEST_SKIP() << "chdman is not installed";
  const ScratchDir dir;
  WriteSmallDisc(dir);
  ASSERT_TRUE(RunTool("chdman createcd -i small.cue -o parent.chd", dir.path()));
  ASSERT_TRUE(RunTool("chdman createcd -i small.cue -o child.chd -op parent.chd", dir.path()));
  const Bytes parent = ReadFile(dir / "parent.chd");
  std::string sha1;
  char hex[3];
  for (std::size_t i = 84; i < 104; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", parent[i]);
    sha1 += hex;
  }
  const std::optional<ChdRefusal> refusal = RefusalOfChd(dir / "child.chd");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->status, 1);
  EXPECT_EQ(refusal->message, "Error in CHD image!  " + (dir / "child.chd") +
                                  ": it holds only what differs from its parent CHD (SHA-1 " + sha1 +
                                  "), which is not read; a CHD that holds the whole disc is.\n\n");
}

}  // namespace
