// CUE sheets and the three CUE conversions, on sheets and images made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {


// Builds small sheets and images in a scratch folder, runs the program on them and compares the
// printed text, the exit status and the bytes written. Most expectations rest on one rule: an
// INDEX line makes a row, numbered from 0, which runs up to the next row's start or to the end of
// the image. Expected text is put together in the order of printing: opening, warning, selected
// track, listing, then the progress of the tracks. Many tests share one image of 22 sectors, so
// their offsets are sector times sector size.
std::string CueOpening(const std::string& destination, const std::string& method, const std::string& sheet = "disc.cue") {
  return Banner + "CUE source --> " + sheet + "\n" + destination + "\nExtraction method --> " + method + "\n";
}

// The carriage return keeps the cursor on the line, and both texts have the same width, so the
// writing text covers the searching one. The blank behind \xFE also ends the escape, which would
// otherwise take in hex digits that follow.
std::string TrackSearching(int t) { return "\xFE                 Track " + std::to_string(t) + " -> searching \r"; }
std::string TrackWriting(int t) { return "\xFE                 Track " + std::to_string(t) + " -> writing...\r"; }
const std::string Closing = "\xFE completed. Track(s) written.\n\n";

// A disc of four rows: a data track of 10 empty sectors, a track of 5 MPEG
// sectors at 00:00:10, one of 4 at 00:00:15 and one of 3 empty sectors at
// 00:00:19.
struct FourRowDisc {
  Bytes first = MpegStream(5, 0);
  Bytes second = MpegStream(4, 100);
  Bytes bin;
  explicit FourRowDisc(const ScratchDir& dir) {
    // Sectors are appended in disc order without gaps, so sector n lies at byte n * 2352; the
    // listing and the slices in the tests depend on it.
    for (int lba = 0; lba < 10; ++lba) bin = Concat({bin, EmptyRawSector(lba)});
    bin = Concat({bin, RawSectorsOf(first, 10), RawSectorsOf(second, 15)});
    for (int lba = 19; lba < 22; ++lba) bin = Concat({bin, EmptyRawSector(lba)});
    WriteFile(dir / "disc.bin", bin);
    WriteText(dir / "disc.cue",
              "FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
              "  TRACK 02 MODE2/2352\n    INDEX 01 00:00:10\n"
              "  TRACK 03 MODE2/2352\n    INDEX 01 00:00:15\n"
              "  TRACK 04 MODE2/2352\n    INDEX 01 00:00:19\n");
  }
  // A row's end is the byte after its last: 10 * 2352 = 23520 ends row 0 and starts row 1. The
  // last row ends at the image's size, 22 * 2352 = 51744.
  static std::string Listing() {
    return ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 23520) + ListingRow(1, "00:00.10", 2352, 23520, 35280) +
           ListingRow(2, "00:00.15", 2352, 35280, 44688) + ListingRow(3, "00:00.19", 2352, 44688, 51744) + "\n";
  }
};

TEST(CueListing, TwoTrackVideoCdSheet) {
  ScratchDir dir;
  WriteFile(dir / "movie.bin", {});
  // 10000 sectors and 100 bytes more. The last row still ends at 23520000, since a part of a
  // sector is not counted.
  std::filesystem::resize_file(dir / "movie.bin", 23520100);
  WriteText(dir / "movie.cue",
            "FILE \"movie.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
            "  TRACK 02 MODE2/2352\r\n    INDEX 01 00:08:71\r\n");
  // Names without an extension get .cue and .mpg. That row 5 is missing shows only after the
  // listing, so the rows are printed before the run ends with status 1. Row 1 starts at sector 8 *
  // 75 + 71 = 671, byte 1578192.
  RunResult run = RunSorvela({"-cue2mpg", "-track5", "movie", "disc"}, dir.path());
  EXPECT_EQ(run.out, CueOpening("MPEG destination --> disc.mpg", "cue2mpg", "movie.cue") +
                         "- Selected track #5\n\n" + ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 1578192) +
                         ListingRow(1, "00:08.71", 2352, 1578192, 23520000) + "\n\xFE Track 5 does not exist.\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "disc.mpg"));
}

TEST(Cue2Mpg, EachTrackAfterTheFirstIntoItsOwnFile) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  RunResult run = RunSorvela({"-cue2mpg", "disc", "clip"}, dir.path());
  // With more than two rows and no -track, row 0 is left out and the others get a two-digit row
  // number behind the template name. Row 3 is searched but never reaches its writing line, as its
  // sectors hold no stream; its empty file is still made and the status stays 0.
  EXPECT_EQ(run.out, CueOpening("MPEG destination --> clip.mpg", "cue2mpg") + "\n" + FourRowDisc::Listing() +
                         TrackSearching(1) + "\xFE 0%\r" + TrackWriting(1) + FirstProgress + TrackSearching(2) +
                         "\xFE 0%\r" + TrackWriting(2) + FirstProgress + TrackSearching(3) + "\xFE 0%\r" + Closing);
  EXPECT_EQ(run.status, 0);
  // A row runs up to the next row's start: each movie comes back whole.
  EXPECT_EQ(ReadFile(dir / "clip01.mpg"), disc.first);
  EXPECT_EQ(ReadFile(dir / "clip02.mpg"), disc.second);
  EXPECT_EQ(ReadFile(dir / "clip03.mpg"), Bytes{});  // no stream in the track
  EXPECT_FALSE(FileExists(dir / "clip00.mpg"));
}

TEST(Cue2Raw, CopiesEachRowsByteRangeWithoutSearching) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // The dot in the folder's name must not pass for an extension: .raw still goes behind track.
  std::filesystem::create_directory(dir / "out.d");
  RunResult run = RunSorvela({"-cue2raw", "disc", "out.d/track"}, dir.path());
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> out.d/track.raw", "cue2raw") + "\n" +
                         FourRowDisc::Listing() + TrackWriting(1) + TrackWriting(2) + TrackWriting(3) + "\n" + Closing);
  EXPECT_EQ(run.status, 0);
  // All 2352 bytes of a sector are copied, so the empty sectors of row 3 come out too, unlike with
  // -cue2mpg.
  EXPECT_EQ(ReadFile(dir / "out.d/track01.raw"), Slice(disc.bin, 23520, 35280 - 23520));
  EXPECT_EQ(ReadFile(dir / "out.d/track02.raw"), Slice(disc.bin, 35280, 44688 - 35280));
  EXPECT_EQ(ReadFile(dir / "out.d/track03.raw"), Slice(disc.bin, 44688, 51744 - 44688));
}

TEST(Cue2Dat, ChecksTheImageOnceAndWritesWholeTracksBehindHeaders) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  RunResult run = RunSorvela({"-cue2dat", "disc", "clip"}, dir.path());
  // One search stands before the first track: the stream is looked for in the image, not in each
  // row. Row 3 has none and is written all the same.
  EXPECT_EQ(run.out, CueOpening("VCD DAT destination --> clip.dat", "cue2dat") + "\n" + FourRowDisc::Listing() +
                         Searching + "\xFE 0%\r" + TrackWriting(1) + TrackWriting(2) + TrackWriting(3) + Closing);
  EXPECT_EQ(run.status, 0);
  const Bytes third = Slice(disc.bin, 44688, 51744 - 44688);
  // The header is built from the length of the whole file, its own 44 bytes included: 44 + 3 *
  // 2352 = 7100.
  EXPECT_EQ(ReadFile(dir / "clip03.dat"), Concat({DatHeaderFor(44 + third.size()), third}));
  EXPECT_EQ(ReadFile(dir / "clip01.dat").size(), 44u + 5 * 2352);
}

TEST(Cue2Dat, ImageWithoutAnyStreamIsRefusedBeforeAnyOutput) {
  ScratchDir dir;
  Bytes bin;
  for (int lba = 0; lba < 30; ++lba) bin = Concat({bin, EmptyRawSector(lba)});
  WriteFile(dir / "disc.bin", bin);
  WriteText(dir / "disc.cue", "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 0:0:0\nTRACK 2 MODE2/2352\nINDEX 1 0:0:10\n");
  RunResult run = RunSorvela({"-cue2dat", "disc", "clip"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with(Searching + "\xFE 0%\r\n\nCould not find MPEG stream in BIN file.\n")) << run.out;
  // Two rows write their one track under the template name, so clip.dat is the name to look for.
  EXPECT_FALSE(FileExists(dir / "clip.dat"));
}

TEST(CueTrackOption, SelectsOneRowUnderTheTemplateName) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // -track counts rows from 0, so it also reaches row 0, which a run without it leaves out here.
  // The output then carries no number.
  RunResult run = RunSorvela({"-cue2raw", "-track0", "disc", "first"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "first.raw"), Slice(disc.bin, 0, 23520));
  run = RunSorvela({"-cue2mpg", "-track2", "disc", "second"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "second.mpg"), disc.second);
  // The minus sign belongs to the number: -1 is read as a row and refused after the listing, like
  // a row past the end.
  run = RunSorvela({"-cue2mpg", "-track-1", "disc", "none"}, dir.path());
  EXPECT_TRUE(run.out.ends_with(FourRowDisc::Listing() + "\xFE Track -1 does not exist.\n\n"));
  EXPECT_EQ(run.status, 1);
}

// Rows come from INDEX lines, not TRACK lines, so two tracks give three rows, and file names carry
// row numbers: t01 is the pregap of track 2, sectors 8 and 9, and t02 its 12 sectors from 10 on.
TEST(CueSheet, IndexZeroAndOneLinesMakeRowsOfTheirOwn) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  WriteText(dir / "pregap.cue",
            "REM two index lines for track 2\nFILE \"disc.bin\" BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n"
            " TRACK 02 MODE2/2352\n  INDEX 00 00:00:08\n  INDEX 01 00:00:10\n");
  RunResult run = RunSorvela({"-cue2raw", "pregap", "t"}, dir.path());
  EXPECT_NE(run.out.find(ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 8 * 2352) + ListingRow(1, "00:00.08", 2352, 8 * 2352, 10 * 2352) +
                         ListingRow(2, "00:00.10", 2352, 10 * 2352, 22 * 2352) + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(dir / "t01.raw"), Slice(disc.bin, 8 * 2352, 2 * 2352));
  EXPECT_EQ(ReadFile(dir / "t02.raw"), Slice(disc.bin, 10 * 2352, 12 * 2352));
}

TEST(CueSheet, TwoRowsWriteTheOneTrackUnderTheTemplateName) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  WriteText(dir / "two.cue", "FILE disc.bin BINARY TRACK 1 MODE2/2352 INDEX 1 00:00:00 TRACK 2 MODE2/2352 INDEX 1 00:00:10");
  RunResult run = RunSorvela({"-cue2mpg", "two", "movie"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // To the end of the image: every one of the row's 12 sectors gives its piece.
  EXPECT_EQ(ReadFile(dir / "movie.mpg").size(), 12 * 2324u);
}

TEST(CueSheet, FindsTheImageUnderTheNamesOtherSystemsWrite) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // On Linux a folder may be called d:, so the adjusted form of a drive path can be tested as a
  // relative name.
  std::filesystem::create_directories(dir / "d:/vcd");
  std::filesystem::create_directories(dir / "sheets");
  std::filesystem::create_directories(dir / "Sub");
  WriteFile(dir / "d:/vcd/movie.bin", disc.bin);
  WriteFile(dir / "my disc.bin", disc.bin);
  WriteFile(dir / "sheets/beside.bin", disc.bin);
  WriteFile(dir / "Sub/movie.bin", disc.bin);
  struct Case {
    const char* sheet;
    std::string fileLine;
  } cases[] = {
      {"quoted.cue", "FILE \"my  \t disc.bin\" BINARY"},       // blanks inside quotes become one
      {"dos.cue", "FILE \"D:\\VCD\\MOVIE.BIN\" BINARY"},       // the adjusted name
      {"sheets/rel.cue", "FILE beside.bin BINARY"},            // next to the sheet
      {"sheets/far.cue", "FILE C:\\SOMEWHERE\\BESIDE.BIN BINARY"},  // last component, lower case
      {"folder.cue", "FILE Sub/MOVIE.BIN BINARY"},             // the folder keeps its case
      {"sheets/absolute.cue", "FILE \"" + dir / "Sub/movie.bin" + "\" BINARY"},
  };
  for (const Case& c : cases) {
    // On Windows "D:\VCD\MOVIE.BIN" names drive D:, not a folder "d:" here.
    if (TestsWindowsBuild() && std::string(c.sheet) == "dos.cue") continue;
    WriteText(dir / c.sheet, c.fileLine + "\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\nINDEX 1 00:00:10\n");
    // The copies of the image hold the same bytes, so t.raw of one pass looks like that of the
    // next; it is the status that tells a failed pass.
    RunResult run = RunSorvela({"-cue2raw", "-track1", c.sheet, "t"}, dir.path());
    EXPECT_EQ(run.status, 0) << c.sheet << "\n" << run.out;
    EXPECT_EQ(ReadFile(dir / "t.raw"), Slice(disc.bin, 23520, 12 * 2352)) << c.sheet;
  }
}

TEST(CueSheet, ImageNotFoundShowsTheAdjustedName) {
  ScratchDir dir;
  WriteText(dir / "disc.cue", "FILE \"D:\\NOPE\\X.BIN\" BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n");
  RunResult run = RunSorvela({"-cue2raw", "disc", "t"}, dir.path());
  // The message gives the name after its change to lower case and forward slashes. It comes right
  // behind the opening, so a missing image stops the run before the listing.
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> t.raw", "cue2raw") +
                         "d:/nope/x.bin could not be opened or accessed.\n"
                         "The filename specified inside the CUE file could be wrong\n\n");
  EXPECT_EQ(run.status, 1);
}

TEST(CueSheet, RowEndsBeyondTheImageAreLimitedWithOneWarning) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  WriteText(dir / "far.cue",
            "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\nINDEX 1 01:00:00\n"
            "TRACK 3 MODE2/2352\nINDEX 1 02:00:00\nTRACK 4 MODE2/2352\nINDEX 1 00:00:00\n");
  // Rows 0 and 1 both end beyond the 22 sectors, at 4500 and 9000. Their ends are cut to 51744
  // while starts are listed as the sheet gives them, and the warning is printed once, ahead of the
  // selected track.
  RunResult run = RunSorvela({"-cue2raw", "-track9", "far", "t"}, dir.path());
  // Row 2, followed by a row at the image's start, holds nothing.
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> t.raw", "cue2raw", "far.cue") +
                         "\n** BIN size does not match size expected in CUE file. **\n\n" + "- Selected track #9\n\n" +
                         ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 51744) + ListingRow(1, "01:00.00", 2352, 4500 * 2352, 51744) +
                         ListingRow(2, "02:00.00", 2352, 9000 * 2352, 0) + ListingRow(3, "00:00.00", 2352, 0, 51744) + "\n" +
                         "\xFE Track 9 does not exist.\n\n");
}

// The image holds 22 sectors: a next row at sector 22 ends its previous row
// exactly at the image's end, one at sector 23 a sector beyond it.
TEST(CueSheet, SizeWarningOnlyForARowEndBeyondTheImage) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  const std::string warning = "\n** BIN size does not match size expected in CUE file. **\n\n";
  struct Case {
    const char* nextIndex;
    std::string warning;
  } cases[] = {{"00:00:22", ""}, {"00:00:23", warning}};
  for (const Case& c : cases) {
    WriteText(dir / "end.cue", std::string("FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n") +
                                   "TRACK 2 MODE2/2352\nINDEX 1 " + c.nextIndex + "\n");
    // A next row at sector 23 would end row 0 at byte 54096, so the end is limited to 51744. Row 0
    // is the whole image in both cases, and the warning does not change the status.
    RunResult run = RunSorvela({"-cue2raw", "-track0", "end", "t"}, dir.path());
    // The searched text starts at the end of the opening, so for 00:00:22 it also proves that no
    // warning stands in between.
    EXPECT_NE(run.out.find("cue2raw\n" + c.warning + "- Selected track #0\n\n" + ListingHeading +
                           ListingRow(0, "00:00.00", 2352, 0, 51744)),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir / "t.raw"), disc.bin);
  }
}

TEST(CueSheet, KeywordsAreCaseSensitivePrefixes) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  WriteText(dir / "lower.cue", "file disc.bin binary\ntrack 1 mode2/2352\nindex 1 00:00:00\n");
  RunResult run = RunSorvela({"-cue2raw", "lower", "t"}, dir.path());
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> t.raw", "cue2raw", "lower.cue") +
                         "Error in CUE file!  Missing FILE information.\n\n");
  EXPECT_EQ(run.status, 1);
  // FILES and INDEXED count as keywords. Later, only the word FILE at the
  // start of a line opens a file.
  WriteText(dir / "prefix.cue",
            "FILES disc.bin TRACKS 1 MODE2/2352 INDEXED 1 00:00:00 FILE other.bin\n"
            "FILES other.bin TRACK 2 MODE2/2352 INDEX 1 00:00:10");
  // There is no other.bin, so taking either later mention for a FILE line would fail the run. Row
  // 1 still comes from disc.bin, from sector 10 on.
  run = RunSorvela({"-cue2raw", "-track1", "prefix", "t"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "t.raw"), Slice(disc.bin, 23520, 12 * 2352));
}

std::string IndexLines(int count) {
  std::string sheet = "FILE disc.bin BINARY\n";
  // The frame wraps at 22, so every row starts inside the image however many lines are asked for.
  for (int i = 0; i < count; ++i) sheet += "TRACK " + std::to_string(i + 1) + " MODE2/2352\nINDEX 1 00:00:" + std::to_string(i % 22) + "\n";
  return sheet;
}

TEST(CueSheet, AcceptsNinetyEightIndexLinesAndNoMore) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  WriteText(dir / "many.cue", IndexLines(98));
  // 98 rows are numbered 0 to 97, so row 98 is the first that does not exist. Row 97 starts at
  // frame 97 % 22 = 9.
  RunResult run = RunSorvela({"-cue2raw", "-track98", "many", "t"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("\n\xFE Track 98 does not exist.\n\n"));
  EXPECT_NE(run.out.find("\n    97        00:00.09     2352 bytes/sector"), std::string::npos);
  EXPECT_EQ(run.status, 1);
  WriteText(dir / "many.cue", IndexLines(99));
  // One line more is refused before the listing, even though row 1 is the only one asked for.
  run = RunSorvela({"-cue2raw", "-track1", "many", "t"}, dir.path());
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> t.raw", "cue2raw", "many.cue") +
                         "Total tracks over 98.  Possible error in CUE file.\n\n");
  EXPECT_EQ(run.status, 1);
}

// A Mode 1 image of 2048-byte sectors whose stream starts in sector 3.
struct Mode1Disc {
  Bytes stream = MpegStream(4);
  // Members are initialised in order, so stream has to be declared above. The size is 3 * 2048 + 4
  // * 2324 + 100 = 15540 bytes, 7 whole sectors and a rest.
  Bytes bin = Concat({Bytes(3 * 2048, 0x55), stream, Bytes(100, 0x55)});
  explicit Mode1Disc(const ScratchDir& dir) {
    WriteFile(dir / "m1.bin", bin);
    WriteText(dir / "m1.cue", "FILE \"m1.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  }
};

TEST(CueMode1, Cue2MpgWritesTheUserDataOfEachSector) {
  ScratchDir dir;
  Mode1Disc disc(dir);
  // A lone Mode 1 track is listed as two rows, an empty row 0 and the track as row 1, so the
  // output gets the template name without a number. -fix is switched off with a message rather
  // than refused.
  RunResult run = RunSorvela({"-cue2mpg", "-fix", "m1", "movie"}, dir.path());
  const long end = static_cast<long>(disc.bin.size() / 2048 * 2048);
  EXPECT_EQ(run.out, CueOpening("MPEG destination --> movie.mpg", "cue2mpg", "m1.cue") +
                         "- Mode 1 detected: -fix option automatically disabled.\n"
                         "- User defined read sector size: 2048 bytes\n- User defined write sector size: 2048 bytes\n\n" +
                         ListingHeading + ListingRow(0, "00:00.00", 2048, 0, 0) + ListingRow(1, "00:01.00", 2048, 0, end) + "\n" +
                         TrackSearching(1) + "\xFE 0%\r" + TrackWriting(1) + FirstProgress + Closing);
  EXPECT_EQ(run.status, 0);
  // From the first pack to the end of the last whole sector, 2048 at a time.
  const Bytes expected = Slice(disc.stream, 0, (end - 3 * 2048) / 2048 * 2048);
  EXPECT_EQ(ReadFile(dir / "movie.mpg"), expected);

  // The track lies in the file of its INDEX line, not in the first file.
  WriteFile(dir / "other.bin", Bytes(10 * 2048, 0x55));
  WriteText(dir / "later.cue", "FILE other.bin BINARY\nFILE m1.bin BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  run = RunSorvela({"-cue2mpg", "later", "later"}, dir.path());
  EXPECT_NE(run.out.find(ListingHeading + " FILE \"m1.bin\"\n" + ListingRow(0, "00:00.00", 2048, 0, 0) + ListingRow(1, "00:01.00", 2048, 0, end)),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(dir / "later.mpg"), expected);
}

TEST(CueMode1, OtherConversionsAndMode2SheetsWithoutAnIndexAreRefused) {
  ScratchDir dir;
  Mode1Disc disc(dir);
  RunResult run = RunSorvela({"-cue2raw", "m1", "t"}, dir.path());
  EXPECT_EQ(run.out, CueOpening("RAW image destination --> t.raw", "cue2raw", "m1.cue") +
                         "\nThere are no plans to support Mode 1 images. *True* VCDs are burned as Mode 2.\n"
                         "If you still wish to extract the MPEG stream from the Mode 1 image,\n"
                         "try the -cue2mpg option instead.\nNOTE: Mode 1 support in -cue2mpg not fully tested.\n");
  EXPECT_EQ(run.status, 1);
  // A lone Mode 2 track needs its INDEX line; a sheet without a TRACK line
  // holds no track.
  for (const char* sheet : {"FILE \"m1.bin\" BINARY\n  TRACK 01 MODE2/2352\n", "FILE \"m1.bin\" BINARY\n"}) {
    // Both sheets get the same words, whereas a lone Mode 1 track without its INDEX line has a
    // message of its own, tested with the malformed sheets.
    WriteText(dir / "m2.cue", sheet);
    run = RunSorvela({"-cue2mpg", "m2", "t"}, dir.path());
    EXPECT_EQ(run.out, CueOpening("MPEG destination --> t.mpg", "cue2mpg", "m2.cue") +
                           "CUE file is incomplete and is missing the necessary track information.\n\n")
        << sheet;
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_FALSE(FileExists(dir / "t.mpg"));
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(CueSheet, MalformedSheetsAreRefusedBeforeAnyOutput) {
  ScratchDir dir;
  // The image is there, so a refusal comes from the sheet's text and not from a file that cannot
  // be opened.
  FourRowDisc disc(dir);
  const std::string file = "FILE disc.bin BINARY\n";
  const std::string track = "TRACK 01 MODE2/2352\n";
  struct Case {
    std::string sheet;
    // Only the words between the fixed beginning and the blank line. The whole output is compared,
    // so a second message would fail the case.
    std::string message;
  } cases[] = {
      {file + "TRACK 01", "TRACK line without its number or mode."},
      {file + "TRACK xx MODE2/2352\nINDEX 01 00:00:00", "TRACK line without its number or mode."},
      {file + track + "INDEX 01 00:08", "INDEX line without its number or time."},
      {file + track + "INDEX 01 00 08 00", "INDEX line without its number or time."},
      {file + track + "INDEX 01 -1:00:00", "INDEX line with a negative number."},
      {file + track + "INDEX 01 00:-1:00", "INDEX line with a negative number."},
      {file + track + "INDEX 01 00:00:-5", "INDEX line with a negative number."},
      {file + "INDEX 01 00:00:00\n" + track, "INDEX line before any TRACK line."},
      {file + "TRACK 01 MODE2\nINDEX 01 00:00:00", "TRACK line with a sector size outside 1 to 32705."},
      {file + "TRACK 01 MODE2/-100\nINDEX 01 00:00:00", "TRACK line with a sector size outside 1 to 32705."},
      {"FILE \"disc.bin BINARY\n" + track, "FILE name without its closing quote."},
      {"FILE", "FILE line without a file name."},
      {file + "TRACK 01 MODE1/2048\n", "Mode 1 track without an INDEX line."},
      {Repeated(file, 100) + track + "INDEX 01 00:00:00", "More than 99 FILE lines."},
  };
  for (const Case& c : cases) {
    WriteText(dir / "bad.cue", c.sheet);
    RunResult run = RunSorvela({"-cue2mpg", "bad", "out"}, dir.path());
    EXPECT_EQ(run.out, CueOpening("MPEG destination --> out.mpg", "cue2mpg", "bad.cue") + "Error in CUE file!  " +
                           c.message + "\n\n")
        << c.sheet;
    EXPECT_EQ(run.status, 1) << c.sheet;
  }
  EXPECT_FALSE(FileExists(dir / "out.mpg"));
  // More than two rows would give numbered files, so both forms of the name are checked.
  EXPECT_FALSE(FileExists(dir / "out01.mpg"));
}

TEST(CueSheet, AudioAndOtherModeTextsGiveTheirSectorSizes) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // A carriage return before the line feed is white space, also right
  // behind a mode text.
  for (const std::string end : {"\n", "\r\n"}) {
    // AUDIO names no size and counts as 2352 bytes; the other modes give theirs behind the slash.
    WriteText(dir / "modes.cue", "FILE disc.bin BINARY" + end + "TRACK 1 AUDIO" + end + "INDEX 1 00:00:00" + end +
                                     "TRACK 2 CDI/2336" + end + "INDEX 1 00:00:01" + end + "TRACK 3 MODE2/2352" + end +
                                     "INDEX 1 00:00:02" + end);
    RunResult run = RunSorvela({"-cue2raw", "-track7", "modes", "t"}, dir.path());
    // Each row reckons in its own sector size: row 1 runs from 2336 to 2 * 2336 = 4672, though row
    // 2 starts at 2 * 2352 = 4704.
    EXPECT_NE(run.out.find(ListingRow(0, "00:00.00", 2352, 0, 2352) + ListingRow(1, "00:00.01", 2336, 2336, 2 * 2336) +
                           ListingRow(2, "00:00.02", 2352, 4704, 51744)),
              std::string::npos)
        << run.out;
  }
}

TEST(CueSizes, RowBlockSmallerThanTheWriteSizeIsRefused) {
  ScratchDir dir;
  WriteFile(dir / "disc.bin", Bytes(40 * 2048, 0));
  WriteText(dir / "disc.cue",
            "FILE disc.bin BINARY\nTRACK 1 MODE1/2048\nINDEX 1 00:00:00\nTRACK 2 MODE1/2048\nINDEX 1 00:00:10\n");
  // With two INDEX lines this is not handled like a lone Mode 1 track, whose write size becomes
  // 2048. The size stays 2324, more than the 2048 bytes read.
  RunResult run = RunSorvela({"-cue2mpg", "disc", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("\nWrite sector size 2324 is out of range: 1 to 2048 bytes, the size of one block read.\n"))
      << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.mpg"));
  run = RunSorvela({"-cue2dat", "disc", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("\nSectors of 2048 bytes cannot go into a DAT file: it holds sectors of 2352 bytes, "
                                "made from sectors of 2352 or 2336 bytes.\n"))
      << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.dat"));
  // -r2336 replaces the sheet's sector size for reading, but the row keeps its 30 * 2048 = 61440
  // bytes. They hold 26 whole sectors of 2336, and the last 704 bytes are not written.
  run = RunSorvela({"-cue2raw", "-r2336", "disc", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // Row 1 holds 30 sectors of 2048 bytes: one block of 14 sectors of 2336
  // bytes, whatever the sheet says, then 12 more through the tail.
  EXPECT_EQ(ReadFile(dir / "out.raw").size(), 14 * 2336u + 12 * 2336u);
}

TEST(CueFaults, UnwritableTrackIsReportedAndTheOthersWritten) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // A folder of that name keeps the file from being created, whatever rights the user has.
  std::filesystem::create_directory(dir / "clip02.mpg");
  RunResult run = RunSorvela({"-cue2mpg", "disc", "clip"}, dir.path());
  // Track 2 fails before its search, so its error line stands where the searching line would. The
  // run goes on to track 3 but ends with status 1.
  EXPECT_EQ(run.out, CueOpening("MPEG destination --> clip.mpg", "cue2mpg") + "\n" + FourRowDisc::Listing() +
                         TrackSearching(1) + "\xFE 0%\r" + TrackWriting(1) + FirstProgress +
                         "\xFE ERROR: could not write Track 2       \n" + TrackSearching(3) + "\xFE 0%\r" + Closing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "clip01.mpg"), disc.first);
  EXPECT_TRUE(FileExists(dir / "clip03.mpg"));
}

TEST(CueFaults, TrackOutputNamingTheSheetOrTheImageIsRefused) {
  ScratchDir dir;
  FourRowDisc disc(dir);
  // The last spelling reaches the image by another path, so comparing the names as text would not
  // be enough.
  for (const char* output : {"disc.bin", "disc.cue", "./disc.bin"}) {
    RunResult run = RunSorvela({"-cue2raw", "-track1", "disc", output}, dir.path());
    EXPECT_TRUE(run.out.ends_with(std::string("\n") + output + " is the input file; it is not overwritten.\n")) << run.out;
    EXPECT_EQ(run.status, 1);
  }
  // The refusal has to come before the output is opened, since opening it for writing could
  // already empty the image.
  EXPECT_EQ(ReadFile(dir / "disc.bin"), disc.bin);
  EXPECT_FALSE(ReadFile(dir / "disc.cue").empty());
}

}  // namespace
