// -fix and -nobumper: the initial sequence, dropped blocks and the bumper.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string FixSummary = "- Fix broken MPEG blocks enabled.\n";
const std::string InitialLine = "\xFE initital sequence correction applied.\n";

std::string Corrections(int count) {
  return "\xFE " + std::to_string(count) + " MPEG block correction(s) applied.\n\n";
}

Bytes UnpaddedPack(int seed) { return MpegPack(seed, false); }

// A pack that begins with a system header start code instead.
Bytes SystemHeaderBlock(int seed) {
  Bytes block = MpegPack(seed);
  block[3] = 0xBB;
  block[4] = 0x00;
  return block;
}

const std::string RawMpegOpening(const std::string& summary) {
  return Opening("RAW track image source --> in.raw", "MPEG destination --> out.mpg", "Extraction method --> raw2mpg",
                 summary);
}

// What -fix writes in front of a stream that needs it, as the program makes it.
Bytes FillerFromProgram() {
  ScratchDir dir;
  WriteFile(dir / "in.mpg", Concat({UnpaddedPack(0), MpegPack(1), MpegPack(2)}));
  RunSorvela({"-mpg2mpg", "-fix", "in", "out"}, dir.path());
  return Slice(ReadFile(dir / "out.mpg"), 0, 9296);
}

TEST(FixInitialSequence, PaddedFirstBlockNeedsNoFiller) {
  ScratchDir dir;
  const Bytes stream = MpegStream(4);
  WriteFile(dir / "in.raw", RawSectorsOf(stream, 0));
  RunResult run = RunSorvela({"-raw2mpg", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, RawMpegOpening(FixSummary) + Searching + "\xFE 0%\r" + Writing + FirstProgress +
                         Completed("out.mpg") + Corrections(0));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "out.mpg"), stream);
}

TEST(FixInitialSequence, OtherFirstBlockGetsTheFillerInFront) {
  ScratchDir dir;
  const Bytes stream = Concat({UnpaddedPack(0), MpegStream(3, 1)});
  WriteFile(dir / "in.raw", RawSectorsOf(stream, 0));
  RunResult run = RunSorvela({"-raw2mpg", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, RawMpegOpening(FixSummary) + Searching + "\xFE 0%\r" + Writing + FirstProgress +
                         Completed("out.mpg") + InitialLine + Corrections(0));
  const Bytes out = ReadFile(dir / "out.mpg");
  ASSERT_EQ(out.size(), 9296u + 4 * 2324);
  EXPECT_EQ(Slice(out, 9296, 4 * 2324), stream);
  EXPECT_EQ(Slice(out, 0, 12), (Bytes{0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x09, 0x80, 0x1B, 0x91}));
}

TEST(FixPackTest, BrokenBlocksAreDroppedAndTheCopyResumesAtTheNextPack) {
  ScratchDir dir;
  // Packs 0 to 2, a system header block, a block of zeros, packs 5 to 7.
  const Bytes zeros(2324, 0x00);
  const Bytes stream =
      Concat({MpegStream(3), SystemHeaderBlock(3), zeros, MpegStream(3, 5), MpegPack(8)});
  WriteFile(dir / "in.raw", RawSectorsOf(stream, 0));
  RunResult run = RunSorvela({"-raw2mpg", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, RawMpegOpening(FixSummary) + Searching + "\xFE 0%\r" + Writing + FirstProgress + "\xFE 0%\r" +
                         Completed("out.mpg") + Corrections(1));
  EXPECT_EQ(ReadFile(dir / "out.mpg"), Concat({MpegStream(3), SystemHeaderBlock(3), MpegStream(4, 5)}));
}

// The copier reads about 1 MiB at a time (445 blocks of 2352 bytes here);
// broken blocks at the end of one read and the start of the next, and a
// re-synchronisation across the seam, must give the same bytes as anywhere.
TEST(FixPackTest, BrokenBlocksAtTheSeamsOfTheInputReads) {
  ScratchDir dir;
  const std::set<int> broken{444, 445, 890};
  Bytes image, whole, expected;
  for (int i = 0; i < 1000; ++i) {
    const Bytes pack = broken.contains(i) ? Bytes(2324, 0x00) : MpegPack(i);
    const Bytes sector = RawSector(i, pack);
    image.insert(image.end(), sector.begin(), sector.end());
    whole.insert(whole.end(), pack.begin(), pack.end());
    if (!broken.contains(i)) expected.insert(expected.end(), pack.begin(), pack.end());
  }
  WriteFile(dir / "in.raw", image);
  ASSERT_EQ(RunSorvela({"-raw2mpg", "in", "out"}, dir.path()).status, 0);
  EXPECT_EQ(ReadFile(dir / "out.mpg"), whole);  // without -fix every piece
  RunResult run = RunSorvela({"-raw2mpg", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // Block 445 lies inside the search that block 444 starts: one correction.
  EXPECT_TRUE(run.out.ends_with(Completed("out.mpg") + Corrections(2))) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.mpg"), expected);
}

TEST(FixPackTest, BrokenBlockWithoutAPackAfterItEndsTheOutput) {
  ScratchDir dir;
  const Bytes stream = Concat({MpegStream(3), Bytes(2324, 0x00), Bytes(5 * 2324, 0x55)});
  WriteFile(dir / "in.raw", RawSectorsOf(stream, 0));
  RunResult run = RunSorvela({"-raw2mpg", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(Completed("out.mpg") + Corrections(1))) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.mpg"), MpegStream(3));
}

TEST(FixInitialSequence, FirstBlockTestCoversBytes48To63) {
  struct Case {
    int firstPadded, lastPadded;  // the bytes of the first block that are FF
    bool filler;
  } cases[] = {{48, 63, false}, {48, 62, true}, {49, 63, true}, {40, 70, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    Bytes first = UnpaddedPack(0);
    for (int i = c.firstPadded; i <= c.lastPadded; ++i) first[i] = 0xFF;
    const Bytes stream = Concat({first, MpegStream(3, 1)});
    WriteFile(dir / "in.mpg", stream);
    RunResult run = RunSorvela({"-mpg2mpg", "-fix", "in", "out"}, dir.path());
    EXPECT_EQ(run.status, 0);
    const Bytes expected = c.filler ? Concat({FillerFromProgram(), stream}) : stream;
    EXPECT_EQ(ReadFile(dir / "out.mpg"), expected) << c.firstPadded << "-" << c.lastPadded;
    EXPECT_EQ(run.out.ends_with(InitialLine + Corrections(0)), c.filler) << run.out;
  }
}

TEST(FixPackTest, ReplacementSearchStopsOneSectorBeforeTheEnd) {
  // Two packs, a broken block, 3000 other bytes, then packs Q and R and a
  // tail. Under mpg2mpg a sector is 2324 bytes: the search looks no further
  // than the end less one sector, and a pack start counts only with a raw
  // sector (2352 bytes) between it and there: Q at end - 4676 at the latest.
  struct Case {
    std::size_t tail;
    bool replaced;
  } cases[] = {{28, true}, {27, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const Bytes front = Concat({MpegStream(2), Bytes(2324, 0x00), Bytes(3000, 0x55)});
    // The tail starts like a pack, so that no copy rule for a last piece
    // ever counts it as a broken block.
    WriteFile(dir / "in.mpg", Concat({front, MpegStream(2, 10), Slice(MpegPack(20), 0, c.tail)}));
    RunResult run = RunSorvela({"-mpg2mpg", "-fix", "in", "out"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with(Completed("out.mpg") + Corrections(1))) << run.out;
    const Bytes out = ReadFile(dir / "out.mpg");
    if (c.replaced)
      EXPECT_EQ(Slice(out, 0, 4 * 2324), Concat({MpegStream(2), MpegStream(2, 10)})) << c.tail;
    else
      EXPECT_EQ(out, MpegStream(2)) << c.tail;
  }
}

TEST(NoBumper, CopyStartsAfterTheLastEndCodeWithinReach) {
  ScratchDir dir;
  // 1,000,000 bytes from a pack at 0, end codes at 100,000 and 200,000.
  Bytes input(1000000, 0x55);
  const Bytes first = MpegPack(0);
  std::copy(first.begin(), first.end(), input.begin());
  for (std::size_t at : {100000u, 200000u}) {
    const std::uint8_t end[] = {0x00, 0x00, 0x01, 0xB9};
    std::copy(end, end + 4, input.begin() + at);
  }
  const Bytes movie = MpegStream(344, 50);
  std::copy(movie.begin(), movie.end(), input.begin() + 200004);
  WriteFile(dir / "in.mpg", input);
  RunResult run = RunSorvela({"-mpg2mpg", "-nobumper", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, Opening("RAW track image source --> in.mpg", "MPEG destination --> out.mpg",
                             "Extraction method --> raw2mpg",
                             FixSummary + "- Remove CD-i bumper from file.\n" +
                                 "- User defined read sector size: 2324 bytes\n"
                                 "- User defined write sector size: 2324 bytes\n") +
                         Searching + "\xFE 0%\r" + Writing + "\r\xFE pre-scanning\r" + FirstProgress +
                         Completed("out.mpg") + Corrections(1));
  EXPECT_EQ(run.status, 0);
  // The 540 bytes behind the last whole piece are a final piece that fails
  // the pack test (-nobumper switches -fix on): it is dropped and counted.
  EXPECT_EQ(ReadFile(dir / "out.mpg"), movie);
}

TEST(NoBumper, PreScanLooksNoFurtherThan15MiB) {
  // A bumper pack at 0 and its end code, then a movie of whole packs whose
  // pack j holds an end code at byte 100, X. The pre-scan counts an end code
  // only with a raw sector (2352 bytes) between it and 15 MiB.
  constexpr std::size_t ScanLimit = 15728640;
  constexpr std::size_t J = 6336;
  const Bytes endCode{0x00, 0x00, 0x01, 0xB9};
  struct Case {
    std::size_t x;
    bool counted;
  } cases[] = {{ScanLimit - 2352, true}, {ScanLimit - 2351, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::size_t movieStart = c.x - 100 - J * 2324;
    Bytes movie = MpegStream(J + 10, 50);
    std::copy(endCode.begin(), endCode.end(), movie.begin() + J * 2324 + 100);
    // Bytes that make the block after X fail the pack test.
    std::fill_n(movie.begin() + J * 2324 + 104, 5, 0x55);
    Bytes input = MpegPack(0);
    input.resize(movieStart - 4, 0x55);
    input = Concat({input, endCode, movie});
    ASSERT_GT(input.size(), ScanLimit);
    WriteFile(dir / "in.mpg", input);
    RunResult run = RunSorvela({"-mpg2mpg", "-nobumper", "in", "out"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // Counted, the copy starts right after X: a block without a pack start,
    // so the filler goes first and the copy resumes at pack J + 2.
    const Bytes expected = c.counted ? Concat({FillerFromProgram(), Slice(movie, (J + 2) * 2324, 8 * 2324)}) : movie;
    EXPECT_EQ(ReadFile(dir / "out.mpg"), expected) << c.x;
  }
}

// Two tracks after the data track; `firstTrack` and `secondTrack` are their
// streams, 6 sectors each.
struct TwoTrackDisc {
  Bytes bin;
  TwoTrackDisc(const ScratchDir& dir, const Bytes& firstTrack, const Bytes& secondTrack) {
    for (int lba = 0; lba < 4; ++lba) bin = Concat({bin, EmptyRawSector(lba)});
    bin = Concat({bin, RawSectorsOf(firstTrack, 4), RawSectorsOf(secondTrack, 10)});
    WriteFile(dir / "disc.bin", bin);
    WriteText(dir / "disc.cue",
              "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\nINDEX 1 00:00:04\n"
              "TRACK 3 MODE2/2352\nINDEX 1 00:00:10\n");
  }
};

TEST(FixInitialSequence, OnceAppliedEveryLaterTrackGetsTheFiller) {
  ScratchDir dir;
  const Bytes first = Concat({UnpaddedPack(0), MpegStream(5, 1)});
  const Bytes second = MpegStream(6, 20);
  TwoTrackDisc disc(dir, first, second);
  RunResult run = RunSorvela({"-cue2mpg", "-fix", "disc", "clip"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with("\xFE completed. Track(s) written.\n\n" + InitialLine + Corrections(0))) << run.out;
  const Bytes filler = FillerFromProgram();
  // Row 1 runs up to row 2's start; row 2 runs to the image's end.
  EXPECT_EQ(ReadFile(dir / "clip01.mpg"), Concat({filler, first}));
  EXPECT_EQ(ReadFile(dir / "clip02.mpg"), Concat({filler, second}));
}

TEST(NoBumper, EndCodeBeyondTheTrackLeavesItEmpty) {
  ScratchDir dir;
  Bytes second = MpegStream(6, 20);
  second[2324 + 100] = 0x00, second[2324 + 101] = 0x00, second[2324 + 102] = 0x01, second[2324 + 103] = 0xB9;
  TwoTrackDisc disc(dir, MpegStream(6), second);
  RunResult run = RunSorvela({"-cue2mpg", "-nobumper", "disc", "clip"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "clip01.mpg"), Bytes{});
  // The pre-scan succeeded once and is not repeated for the next track.
  EXPECT_EQ(ReadFile(dir / "clip02.mpg"), second);
  EXPECT_EQ(run.out.find("pre-scanning"), run.out.rfind("pre-scanning"));
}

TEST(WholeSectorOutputs, CorrectionsNeverCutTheSectors) {
  ScratchDir dir;
  const Bytes first = Concat({UnpaddedPack(0), MpegStream(5, 1)});
  TwoTrackDisc disc(dir, first, MpegStream(6, 20));
  WriteFile(dir / "in.raw", disc.bin);
  RunResult run = RunSorvela({"-raw2dat", "-fix", "-nobumper", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(Completed("out.dat") + Corrections(0))) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.dat"), Concat({DatHeaderFor(44 + disc.bin.size()), disc.bin}));
  run = RunSorvela({"-cue2raw", "-fix", "-nobumper", "-track1", "disc", "t"}, dir.path());
  EXPECT_EQ(run.out.find("pre-scanning"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "t.raw"), Slice(disc.bin, 4 * 2352, 6 * 2352));
}

TEST(Mpg2DatFix, FillerBecomesFourDataSectors) {
  ScratchDir dir;
  const Bytes stream = Concat({UnpaddedPack(0), Bytes(2324, 0x00), MpegStream(4, 1)});
  WriteFile(dir / "in.mpg", stream);
  RunResult run = RunSorvela({"-mpg2dat", "-fix", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(Completed("out.dat") + InitialLine + Corrections(1))) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.dat"), ExpectedMpegDat(Concat({FillerFromProgram(), UnpaddedPack(0), MpegStream(4, 1)})));
}

}  // namespace
