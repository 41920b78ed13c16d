// The sample Video CD that ffmpeg and vcdimager made (examples/vcd): what
// each conversion gives back of the two streams that went in, byte for byte,
// and, where ffprobe is installed, that every output decodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "tests/support/expected.h"
#include "tests/support/external_tools.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const std::string Sheet = Sample + "/sample.cue";
const Bytes Pal = ReadFile(Sample + "/pal.mpg");    // 222 pieces of 2324 bytes
const Bytes Ntsc = ReadFile(Sample + "/ntsc.mpg");  // 223 pieces
const Bytes Bin = ReadFile(Sample + "/sample.bin");

// Rows of the sheet: 0 data track, 1 and 3 the pregaps (INDEX 00) of the
// movie tracks, 2 and 4 the movies (INDEX 01).
struct RowRange {
  std::size_t start, end;
};
const RowRange Rows[] = {{0, 705600}, {705600, 1058400}, {1058400, 1756944}, {1756944, 2109744}, {2109744, 3163440}};

Bytes ZeroPieces(std::size_t count) { return Bytes(count * 2324, 0x00); }

RunResult Convert(const std::vector<std::string>& args, const ScratchDir& dir) {
  RunResult run = RunSorvela(args, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  return run;
}

// Each movie track: a front margin of 30 empty sectors (no pack start), the
// stream's sectors, then empty sectors up to the end of the row, whose user
// data (all zero) follows the stream as whole zero pieces: 45 behind the
// PAL stream, 195 behind the NTSC stream, which runs to the end of the image.
const Bytes PalTrack = Concat({Pal, ZeroPieces(45)});
const Bytes NtscTrack = Concat({Ntsc, ZeroPieces(195)});

TEST(SampleDisc, Cue2MpgGivesEachAuthoredStreamBack) {
  ScratchDir dir;
  Convert({"-cue2mpg", Sheet, "movie"}, dir);
  EXPECT_EQ(ReadFile(dir / "movie01.mpg"), Bytes{});  // pregaps hold no stream
  EXPECT_EQ(ReadFile(dir / "movie02.mpg"), PalTrack);
  EXPECT_EQ(ReadFile(dir / "movie03.mpg"), Bytes{});
  EXPECT_EQ(ReadFile(dir / "movie04.mpg"), NtscTrack);
  EXPECT_FALSE(FileExists(dir / "movie00.mpg"));
}

TEST(SampleDisc, Cue2RawGivesEachRowsByteRange) {
  ScratchDir dir;
  Convert({"-cue2raw", Sheet, "track"}, dir);
  Convert({"-cue2raw", "-track0", Sheet, "track00"}, dir);
  for (int row = 0; row <= 4; ++row) {
    char name[32];
    std::snprintf(name, sizeof name, "track%02d.raw", row);
    EXPECT_EQ(ReadFile(dir / name), Slice(Bin, Rows[row].start, Rows[row].end - Rows[row].start)) << name;
  }
}

TEST(SampleDisc, Cue2DatThenDat2MpgEqualsCue2Mpg) {
  ScratchDir dir;
  Convert({"-cue2dat", Sheet, "avseq"}, dir);
  const Bytes dat = ReadFile(dir / "avseq02.dat");
  EXPECT_EQ(dat, Concat({DatHeaderFor(dat.size()), Slice(Bin, Rows[2].start, Rows[2].end - Rows[2].start)}));
  Convert({"-dat2mpg", "avseq02.dat", "pal"}, dir);
  Convert({"-dat2mpg", "avseq04.dat", "ntsc"}, dir);
  EXPECT_EQ(ReadFile(dir / "pal.mpg"), PalTrack);
  EXPECT_EQ(ReadFile(dir / "ntsc.mpg"), NtscTrack);
}

// The same disc as 2336-byte sectors (sync and header left out), as disc
// authoring tools write it on request.
TEST(SampleDisc, Cue2DatOfThe2336ByteImageGivesTheSameDatFiles) {
  ScratchDir dir;
  Bytes stripped;
  for (std::size_t offset = 0; offset < Bin.size(); offset += 2352)
    stripped.insert(stripped.end(), Bin.begin() + offset + 16, Bin.begin() + offset + 2352);
  WriteFile(dir / "short.bin", stripped);
  const Bytes sheetBytes = ReadFile(Sheet);
  std::string sheet(sheetBytes.begin(), sheetBytes.end());
  for (std::size_t at; (at = sheet.find("MODE2/2352")) != std::string::npos;) sheet.replace(at, 10, "MODE2/2336");
  sheet.replace(sheet.find("sample.bin"), 10, "short.bin");
  WriteText(dir / "short.cue", sheet);
  Convert({"-cue2dat", Sheet, "long"}, dir);
  Convert({"-cue2dat", "short.cue", "short"}, dir);
  for (const char* track : {"01", "02", "03", "04"}) {
    const std::string name = std::string(track) + ".dat";
    EXPECT_EQ(ReadFile(dir / ("short" + name)), ReadFile(dir / ("long" + name))) << name;
  }
  Convert({"-cue2dat", "-track0", "short.cue", "data"}, dir);
  EXPECT_EQ(Slice(ReadFile(dir / "data.dat"), 44, Rows[0].end), Slice(Bin, 0, Rows[0].end));
}

TEST(SampleDisc, Raw2MpgOfATrackImageEqualsCue2Mpg) {
  ScratchDir dir;
  Convert({"-cue2raw", "-track4", Sheet, "ntsc"}, dir);
  Convert({"-raw2mpg", "ntsc.raw", "ntsc"}, dir);
  EXPECT_EQ(ReadFile(dir / "ntsc.mpg"), NtscTrack);
}

TEST(SampleDisc, Mpg2DatThenDat2MpgGivesTheStreamBackWhole) {
  ScratchDir dir;
  Convert({"-mpg2dat", Sample + "/pal.mpg", "pal"}, dir);
  EXPECT_EQ(ReadFile(dir / "pal.dat"), ExpectedMpegDat(Pal));
  Convert({"-dat2mpg", "pal.dat", "back"}, dir);
  // The last data sector gives its piece: its 2324 bytes lie before the end.
  EXPECT_EQ(ReadFile(dir / "back.mpg"), Pal);
}

TEST(SampleDisc, FixDropsTheZeroPiecesAndEndsTheCopyThere) {
  ScratchDir dir;
  RunResult run = Convert({"-cue2mpg", "-fix", Sheet, "fixed"}, dir);
  // ffmpeg's streams begin with padding at bytes 48 to 63: no filler. The
  // first zero piece behind each stream is broken, and no pack follows it.
  EXPECT_TRUE(run.out.ends_with("\xFE completed. Track(s) written.\n\n\xFE 2 MPEG block correction(s) applied.\n\n"))
      << run.out;
  EXPECT_EQ(ReadFile(dir / "fixed02.mpg"), Pal);
  EXPECT_EQ(ReadFile(dir / "fixed04.mpg"), Ntsc);
}

TEST(SampleDisc, NoBumperSkipsToTheMovie) {
  ScratchDir dir;
  // A bumper of the NTSC stream's first ten packs, its end code, the movie.
  WriteFile(dir / "cdi.mpg", Concat({Slice(Ntsc, 0, 10 * 2324), Bytes{0x00, 0x00, 0x01, 0xB9}, Pal}));
  Convert({"-mpg2mpg", "-nobumper", "cdi", "movie"}, dir);
  EXPECT_EQ(ReadFile(dir / "movie.mpg"), Pal);
}

// Video frames ffprobe decodes in `path`; nothing when ffprobe fails, with
// what it said.
std::optional<int> VideoFrames(const std::string& path) {
  const ToolRun run = RunToolCommand(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path + "'",
      "/");
  int frames = -1;
  if (run.status != 0 || std::sscanf(run.output.c_str(), "%d", &frames) != 1) {
    ADD_FAILURE() << "ffprobe of " << path << " ended with status " << run.status << ", saying:\n" << run.output;
    return std::nullopt;
  }
  return frames;
}

TEST(SampleDisc, EveryOutputDecodesWithTheSourceFrameCount) {
  if (!Installed("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  ScratchDir dir;
  const std::optional<int> palFrames = VideoFrames(Sample + "/pal.mpg");
  const std::optional<int> ntscFrames = VideoFrames(Sample + "/ntsc.mpg");
  ASSERT_TRUE(palFrames && ntscFrames);
  Convert({"-cue2mpg", Sheet, "movie"}, dir);
  Convert({"-cue2mpg", "-fix", Sheet, "fixed"}, dir);
  Convert({"-cue2dat", Sheet, "avseq"}, dir);
  Convert({"-dat2mpg", "avseq02.dat", "dat2mpg02"}, dir);
  Convert({"-mpg2dat", Sample + "/ntsc.mpg", "mpg2dat04"}, dir);
  Convert({"-dat2mpg", "mpg2dat04.dat", "back04"}, dir);
  Convert({"-cue2raw", "-track2", Sheet, "raw02"}, dir);
  Convert({"-raw2mpg", "raw02.raw", "raw2mpg02"}, dir);
  Convert({"-raw2dat", "raw02.raw", "raw2dat02"}, dir);
  Convert({"-mpg2mpg", Sample + "/ntsc.mpg", "mpg2mpg04"}, dir);
  const char* pal[] = {"movie02.mpg", "fixed02.mpg", "avseq02.dat", "dat2mpg02.mpg", "raw2mpg02.mpg", "raw2dat02.dat"};
  const char* ntsc[] = {"movie04.mpg", "fixed04.mpg", "avseq04.dat", "mpg2dat04.dat", "back04.mpg", "mpg2mpg04.mpg"};
  for (const char* name : pal) EXPECT_EQ(VideoFrames(dir / name), palFrames) << name;
  for (const char* name : ntsc) EXPECT_EQ(VideoFrames(dir / name), ntscFrames) << name;
}

}  // namespace
