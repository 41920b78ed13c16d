// CUE sheets that name one image file per track, made here from the sample
// Video CD (examples/vcd) in the two layouts rippers write: each pregap at
// the start of its track's own file, or at the end of the previous file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const Bytes Bin = ReadFile(Sample + "/sample.bin");
constexpr std::size_t Sector = 2352;

// Sectors [first, end) of the sample image; end 0 is the image's end.
Bytes Sectors(std::size_t first, std::size_t end = 0) {
  const std::size_t stop = end ? end * Sector : Bin.size();
  return Slice(Bin, first * Sector, stop - first * Sector);
}

// The sample's disc addresses: track 2's pregap at sector 300, its start at
// 450; track 3's pregap at 747, its start at 897.
struct Layout {
  const char* sheet;
  const char* text;
  std::size_t fileStarts[3];  // first sector of each image file
};

const Layout PregapsInTheirOwnFile{
    "own.cue",
    "\xEF\xBB\xBF"
    "FILE \"Track 01.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
    "FILE \"Track 02.bin\" BINARY\r\n  TRACK 02 MODE2/2352\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n"
    "FILE \"Track 03.bin\" BINARY\r\n  TRACK 03 MODE2/2352\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n",
    {0, 300, 747}};

const Layout PregapsAtTheEndOfThePreviousFile{
    "previous.cue",
    "FILE \"Track 01.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
    "  TRACK 02 MODE2/2352\n    REM FILE \"Track 09.bin\" BINARY: not the first word, no file\n"
    "    INDEX 00 00:04:00\n"
    "FILE \"Track 02.bin\" BINARY\n    INDEX 01 00:00:00\n  TRACK 03 MODE2/2352\n    INDEX 00 00:03:72\n"
    "FILE \"Track 03.bin\" BINARY\n    INDEX 01 00:00:00\n",
    {0, 450, 897}};

const Layout* const Layouts[] = {&PregapsInTheirOwnFile, &PregapsAtTheEndOfThePreviousFile};

void WriteLayout(const ScratchDir& dir, const Layout& layout) {
  const std::size_t* starts = layout.fileStarts;
  WriteFile(dir / "Track 01.bin", Sectors(starts[0], starts[1]));
  WriteFile(dir / "Track 02.bin", Sectors(starts[1], starts[2]));
  WriteFile(dir / "Track 03.bin", Sectors(starts[2]));
  WriteText(dir / layout.sheet, layout.text);
}

std::vector<std::filesystem::path> OutputsIn(const ScratchDir& dir) {
  std::vector<std::filesystem::path> outputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().extension() != ".bin" && entry.path().extension() != ".cue") outputs.push_back(entry.path());
  return outputs;
}

TEST(PerTrackFiles, Cue2MpgFixGivesTheStreamsOfTheOneImageSheet) {
  ScratchDir dir;
  RunResult one = RunSorvela({"-cue2mpg", "-fix", Sample + "/sample.cue", "one"}, dir.path());
  ASSERT_EQ(one.status, 0) << one.out;
  for (const Layout* layout : Layouts) {
    WriteLayout(dir, *layout);
    const std::string output = std::filesystem::path(layout->sheet).stem();
    RunResult run = RunSorvela({"-cue2mpg", "-fix", layout->sheet, output}, dir.path());
    EXPECT_EQ(run.status, 0) << layout->sheet << "\n" << run.out;
    for (const std::string track : {"01", "02", "03", "04"})
      EXPECT_EQ(ReadFile(dir / (output + track + ".mpg")), ReadFile(dir / ("one" + track + ".mpg")))
          << layout->sheet << " track " << track;
  }
  EXPECT_EQ(ReadFile(dir / "one02.mpg"), ReadFile(Sample + "/pal.mpg"));
  EXPECT_EQ(ReadFile(dir / "one04.mpg"), ReadFile(Sample + "/ntsc.mpg"));
}

std::string Row(int row, const char* time, long start, long end) { return ListingRow(row, time, 2352, start, end); }

std::string TrackWriting(int t) { return "\xFE                 Track " + std::to_string(t) + " -> writing...\r"; }

// The sheet of the first layout in sub/, its second file named in capitals,
// which only the adjusted name (in lower case) finds.
void WriteLayoutInSubfolder(const ScratchDir& dir) {
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "sub/Track 01.bin", Sectors(0, 300));
  WriteFile(dir / "sub/track 02.bin", Sectors(300, 747));
  WriteFile(dir / "sub/Track 03.bin", Sectors(747));
  std::string text = PregapsInTheirOwnFile.text;
  text.replace(text.find("Track 02.bin"), 12, "TRACK 02.BIN");
  WriteText(dir / "sub/own.cue", text);
}

// The listing names each file as the sheet gives it, wherever the file was
// found.
TEST(PerTrackFiles, ListingNamesEachFileAboveItsRows) {
  const struct {
    void (*write)(const ScratchDir&);
    const char* sheet;
    const char* secondFile;
  } cases[] = {
      {[](const ScratchDir& dir) { WriteLayout(dir, PregapsInTheirOwnFile); }, "own", "Track 02.bin"},
      {WriteLayoutInSubfolder, "sub/own.cue", "TRACK 02.BIN"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    c.write(dir);
    RunResult run = RunSorvela({"-cue2raw", c.sheet, "t"}, dir.path());
    // A row followed by another file's row runs to its own file's end.
    EXPECT_EQ(run.out, Banner + "CUE source --> " + (std::string(c.sheet) == "own" ? "own.cue" : c.sheet) +
                           "\nRAW image destination --> t.raw\nExtraction method --> cue2raw\n\n" + ListingHeading +
                           " FILE \"Track 01.bin\"\n" + Row(0, "00:00.00", 0, 705600) + " FILE \"" + c.secondFile +
                           "\"\n" + Row(1, "00:00.00", 0, 352800) + Row(2, "00:02.00", 352800, 1051344) +
                           " FILE \"Track 03.bin\"\n" + Row(3, "00:00.00", 0, 352800) +
                           Row(4, "00:02.00", 352800, 1406496) + "\n" + TrackWriting(1) + FirstProgress +
                           TrackWriting(2) + FirstProgress + TrackWriting(3) + FirstProgress + TrackWriting(4) +
                           FirstProgress + "\xFE 100% [00:00:00] \r\n\xFE completed. Track(s) written.\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir / "t01.raw"), Sectors(300, 450)) << c.sheet;
    EXPECT_EQ(ReadFile(dir / "t02.raw"), Sectors(450, 747)) << c.sheet;
    EXPECT_EQ(ReadFile(dir / "t04.raw"), Sectors(897)) << c.sheet;
  }
}

// The first layout's sheet with lines ended by a carriage return alone.
const std::string CarriageReturnSheet = [] {
  std::string text = PregapsInTheirOwnFile.text;
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at + 1, 1);
  return text;
}();

// -track counts rows across the files; each row is read from its own file.
TEST(PerTrackFiles, TrackOptionTakesARowOfALaterFile) {
  ScratchDir dir;
  const Layout carriageReturns{"cr.cue", CarriageReturnSheet.c_str(), {0, 300, 747}};
  struct Case {
    const Layout* layout;
    const char* track;
    Bytes bytes;
  } cases[] = {
      {&PregapsInTheirOwnFile, "-track4", Sectors(897)},
      {&PregapsInTheirOwnFile, "-track3", Sectors(747, 897)},
      {&PregapsAtTheEndOfThePreviousFile, "-track1", Sectors(300, 450)},
      {&PregapsAtTheEndOfThePreviousFile, "-track2", Sectors(450, 747)},
      {&carriageReturns, "-track2", Sectors(450, 747)},
  };
  for (const Case& c : cases) {
    WriteLayout(dir, *c.layout);
    RunResult run = RunSorvela({"-cue2raw", c.track, c.layout->sheet, "row"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadFile(dir / "row.raw"), c.bytes) << c.layout->sheet << " " << c.track;
  }
}

TEST(PerTrackFiles, MissingLaterFileStopsTheRunBeforeAnyOutput) {
  ScratchDir dir;
  WriteLayout(dir, PregapsAtTheEndOfThePreviousFile);
  std::filesystem::remove(dir / "Track 03.bin");
  for (const char* mode : {"-cue2mpg", "-cue2dat", "-cue2raw"}) {
    RunResult run = RunSorvela({mode, "previous", "t"}, dir.path());
    EXPECT_TRUE(run.out.ends_with("Extraction method --> " + std::string(mode + 1) +
                                  "\ntrack 03.bin could not be opened or accessed.\n"
                                  "The filename specified inside the CUE file could be wrong\n\n"))
        << run.out;
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_TRUE(OutputsIn(dir).empty());
}

// cue2dat searches the files in sheet order and stops at the first that
// holds a stream: here the second (the first holds the data track and track
// 2's pregap), so the third is never searched.
TEST(PerTrackFiles, Cue2DatLooksForAStreamFileByFile) {
  ScratchDir dir;
  WriteLayout(dir, PregapsAtTheEndOfThePreviousFile);
  RunResult run = RunSorvela({"-cue2dat", "previous", "avseq"}, dir.path());
  EXPECT_NE(run.out.find("\n\n" + Searching + "\xFE 0%\r\xFE 100%\r" + "\xFE 0%\r" + TrackWriting(1)), std::string::npos)
      << run.out;
  EXPECT_EQ(run.status, 0);
  const Bytes dat = ReadFile(dir / "avseq02.dat");
  EXPECT_EQ(dat, Concat({DatHeaderFor(dat.size()), Sectors(450, 747)}));

  // Files without a stream are each searched whole, then the run stops.
  WriteText(dir / "none.cue",
            "FILE \"Track 01.bin\" BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n"
            "FILE \"Track 01.bin\" BINARY\nTRACK 2 MODE2/2352\nINDEX 1 00:00:00\n");
  run = RunSorvela({"-cue2dat", "none", "none"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("\n\n" + Searching + "\xFE 0%\r\xFE 100%\r\xFE 0%\r\xFE 100%\r" +
                                "\n\nCould not find MPEG stream in BIN file.\n"))
      << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "none.dat"));
}

// -nobumper looks for the bumper's end code in the file of the row it
// converts. The first file holds an end code too, which must not count.
TEST(PerTrackFiles, NoBumperScansTheFileOfTheRow) {
  ScratchDir dir;
  const Quad endCode{0x00, 0x00, 0x01, 0xB9};
  const Bytes bumper = MpegStream(3, 50);
  const Bytes movie = MpegStream(5, 0);
  WriteFile(dir / "data.bin", Concat({EmptyRawSector(0), RawSector(1, Bytes(2324, 0x55), endCode), EmptyRawSector(2)}));
  // The end code closes the bumper in the subheader of the movie's first
  // sector, so the copy starts with that sector's pack.
  WriteFile(dir / "movie.bin", Concat({RawSectorsOf(bumper, 3), RawSector(6, Slice(movie, 0, 2324), endCode),
                                       RawSectorsOf(Slice(movie, 2324, 4 * 2324), 7), EmptyRawSector(11)}));
  WriteText(dir / "disc.cue",
            "FILE data.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n"
            "FILE movie.bin BINARY\nTRACK 2 MODE2/2352\nINDEX 1 00:00:00\n");
  RunResult run = RunSorvela({"-cue2mpg", "-fix", "-nobumper", "disc", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.mpg"), movie);
}

TEST(PerTrackFiles, OutputNamingAnyImageOfTheSheetIsRefused) {
  ScratchDir dir;
  WriteLayout(dir, PregapsInTheirOwnFile);
  for (const char* output : {"Track 01.bin", "Track 03.bin", "./Track 02.bin"}) {
    RunResult run = RunSorvela({"-cue2raw", "-track1", "own", output}, dir.path());
    EXPECT_TRUE(run.out.ends_with(std::string("\n") + output + " is the input file; it is not overwritten.\n")) << run.out;
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_EQ(ReadFile(dir / "Track 01.bin"), Sectors(0, 300));
  EXPECT_EQ(ReadFile(dir / "Track 02.bin"), Sectors(300, 747));
  EXPECT_EQ(ReadFile(dir / "Track 03.bin"), Sectors(747));
}

}  // namespace
