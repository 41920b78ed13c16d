// cdrdao TOC files on the CUE conversions: the rows of their pieces and
// index marks, the TOC files of the shared samples as cdrdao reads them,
// and every kind of damaged TOC file refused, naming its line, before any
// output exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string SharedSamples = SORVELA_SHARED_SAMPLES;

Bytes Sectors(int count, int size = 2352) { return Bytes(static_cast<std::size_t>(count) * size, 0x00); }

// Lists the rows of `input` and stops: -track9 names no row.
RunResult ListRows(const std::string& input, const ScratchDir& dir) {
  return RunSorvela({"-cue2mpg", "-track9", input, "out"}, dir.path());
}

std::string Row(int row, const char* time, long start, long end, int size = 2352) {
  return ListingRow(row, time, size, start, end);
}

struct TocCase {
  const char* name;
  std::string toc;
  std::vector<std::pair<std::string, Bytes>> files;
  std::string rows;  // the listing between its heading and the blank line
  std::string input = "disc.toc";
};

const std::vector<TocCase> TocCases{
    // Zeros no file holds: the pregap gives no row, index 1 lies after it.
    {"ZeroPregapGivesNoRow",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" 00:04:00\nTRACK MODE2_RAW\n ZERO MODE2_RAW 00:02:00\n START\n"
     " DATAFILE \"x.bin\" #705600\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 705600) + Row(1, "00:06.00", 705600, 2352000)},
    {"PregapLineGivesNoRow",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" 00:04:00\nTRACK MODE2_RAW\n PREGAP 00:02:00\n"
     " DATAFILE \"x.bin\" #705600\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 705600) + Row(1, "00:06.00", 705600, 2352000)},
    // INDEX counts from index 1; each mark starts a row.
    {"IndexLinesGiveRows",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" 00:04:00\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" #705600\n"
     " START 00:02:00\n INDEX 00:01:00\n INDEX 00:02:10\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 705600) + Row(1, "00:04.00", 705600, 1058400) + Row(2, "00:06.00", 1058400, 1234800) +
         Row(3, "00:07.00", 1234800, 1434720) + Row(4, "00:08.10", 1434720, 2352000)},
    // The first track's pregap lies in the program area, from sector 0 to
    // index 1: it is row 0, and the tracks are rows 1 and 2. FILE counts
    // times of 588 samples from its start.
    {"FirstTracksPregapIsRowZero",
     "CD_DA\nTRACK AUDIO\n NO COPY\n NO PRE_EMPHASIS\n TWO_CHANNEL_AUDIO\n FILE \"x.bin\" 0 00:10:00\n START 00:02:00\n"
     "TRACK AUDIO\n AUDIOFILE \"x.bin\" SWAP 00:10:00\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 352800) + Row(1, "00:02.00", 352800, 1764000) + Row(2, "00:10.00", 1764000, 2352000)},
    // Plain numbers: samples of 4 bytes for FILE and SILENCE, bytes for
    // DATAFILE and ZERO.
    {"NumbersCountSamplesOrBytes",
     "CD_DA\nTRACK AUDIO\n SILENCE 588\n START\n FILE \"x.bin\" #0 0 176400\nTRACK AUDIO\n ZERO 4704\n START\n"
     " DATAFILE \"x.bin\" #705600 1411200\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.01", 0, 705600) + Row(1, "00:04.03", 705600, 2116800)},
    // RW_RAW: 96 subchannel bytes after each 2352-byte sector, counted in
    // the offsets and in the blocks of the times.
    {"SubchannelBytesWidenTheBlocks",
     "CD_ROM_XA\nTRACK MODE2_RAW RW_RAW\n DATAFILE \"s.bin\" 00:00:10\nTRACK MODE2_RAW RW_RAW\n"
     " DATAFILE \"s.bin\" #24480\n START 00:00:02\n",
     {{"s.bin", Sectors(20, 2448)}},
     Row(0, "00:00.00", 0, 24480) + Row(1, "00:00.10", 24480, 29376) + Row(2, "00:00.12", 29376, 48960)},
    // RW: the same 96 bytes, packed.
    {"PackedSubchannelBytesWidenTheBlocksToo",
     "CD_ROM_XA\nTRACK MODE2_RAW RW\n DATAFILE \"s.bin\" 00:00:10\nTRACK MODE2_RAW RW\n"
     " DATAFILE \"s.bin\" #24480\n START 00:00:02\n",
     {{"s.bin", Sectors(20, 2448)}},
     Row(0, "00:00.00", 0, 24480) + Row(1, "00:00.10", 24480, 29376) + Row(2, "00:00.12", 29376, 48960)},
    // Second 59 and frame 74 are a time's last: 149 blocks, and 4499 of zeros.
    {"LastSecondAndFrame",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" 00:01:74\nTRACK MODE2_RAW\n ZERO MODE2_RAW 00:59:74\n START\n"
     " DATAFILE \"x.bin\" #350448\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 350448) + Row(1, "01:01.73", 350448, 2352000)},
    // The pregap's samples end inside its second block: index 1 lies at the
    // next whole block, and the pregap row keeps both.
    {"StartAfterAPartBlockRoundsUp",
     "CD_DA\nTRACK AUDIO\n FILE \"x.bin\" 0 00:04:00\nTRACK AUDIO\n FILE \"x.bin\" 00:04:00 1000\n START\n"
     " FILE \"x.bin\" 177400 0\n",
     {{"x.bin", Sectors(1000)}},
     Row(0, "00:00.00", 0, 705600) + Row(1, "00:04.00", 705600, 710304) + Row(2, "00:04.02", 710304, 2352000)},
    // A row may start on the disc's last sector, 449849 (its address
    // 99:59:74 counts the two seconds before sector 0).
    {"RowOnTheDiscsLastSector",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" 00:00:08\nTRACK MODE2_RAW\n ZERO MODE2_RAW 99:57:66\n START\n"
     " DATAFILE \"x.bin\" #18816 00:00:01\n",
     {{"x.bin", Sectors(9)}},
     Row(0, "00:00.00", 0, 18816) + Row(1, "99:57.74", 18816, 21168)},
    // One file per track, each pregap in a file of its own, as vcdxbuild
    // writes them: the listing names each file above its rows.
    {"FileOfEachPiece",
     "CD_ROM_XA\nTRACK MODE2_FORM_MIX\n COPY\n DATAFILE \"t1.img\"\nTRACK MODE2_FORM_MIX\n DATAFILE \"t2_pregap.img\"\n"
     " START\n DATAFILE \"t2.img\"\n",
     {{"t1.img", Sectors(30, 2336)}, {"t2_pregap.img", Sectors(15, 2336)}, {"t2.img", Sectors(40, 2336)}},
     " FILE \"t1.img\"\n" + Row(0, "00:00.00", 0, 70080, 2336) + " FILE \"t2_pregap.img\"\n" +
         Row(1, "00:00.30", 0, 35040, 2336) + " FILE \"t2.img\"\n" + Row(2, "00:00.45", 0, 93440, 2336)},
    // CD-TEXT is passed over; // begins a comment only outside a string;
    // escapes give a name's bytes; pieces that follow each other in one
    // file make one row.
    {"TextCommentsAndEscapes",
     "// made by hand\nCATALOG \"0000000000000\" CD_ROM_XA\nCD_TEXT {\n LANGUAGE_MAP { 0 : EN }\n"
     " LANGUAGE 0 { TITLE \"A } \\\" title\" SIZE_INFO { 0, 1, 2 } }\n}\nTRACK MODE2_RAW // data\n"
     " ISRC \"XXXXX0000000\"\n CD_TEXT { LANGUAGE 0 { TITLE \"t\" } }\n DATAFILE \"d//x \\\"1\\\".bin\" 0:0:5\n"
     " DATAFILE \"d/\\057x \\\"1\\\".bin\" #11760 0:0:3\nTRACK MODE2_RAW\n DATAFILE \"d/x \\\"1\\\".bin\" #18816\n"
     " END\n",
     {{"d/x \"1\".bin", Sectors(12)}},
     " FILE \"d//x \"1\".bin\"\n" + Row(0, "00:00.00", 0, 18816) + " FILE \"d/x \"1\".bin\"\n" +
         Row(1, "00:00.08", 18816, 28224)},
    // A file not beside the TOC file is looked for in the current folder.
    {"FileInTheCurrentFolder",
     "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"beside.bin\"\nTRACK MODE2_RAW\n DATAFILE \"here.bin\"\n",
     {{"toc/beside.bin", Sectors(5)}, {"here.bin", Sectors(6)}, {"beside.bin", Sectors(1)}},
     " FILE \"beside.bin\"\n" + Row(0, "00:00.00", 0, 11760) + " FILE \"here.bin\"\n" + Row(1, "00:00.05", 0, 14112),
     "toc/disc.toc"},
};

class TocFile : public testing::TestWithParam<TocCase> {};

TEST_P(TocFile, ListsTheRowsOfItsPieces) {
  const TocCase& toc = GetParam();
  ScratchDir dir;
  for (const auto& [name, bytes] : toc.files) {
    if (name.find('"') != std::string::npos) SKIP_ON_WINDOWS("a file name cannot hold '\"' there");
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteFile(dir / name, bytes);
  }
  WriteText(dir / toc.input, toc.toc);
  RunResult run = ListRows(toc.input, dir);
  EXPECT_EQ(ListingOf(run.out), ListingHeading + toc.rows + "\n") << run.out;
  EXPECT_TRUE(run.out.ends_with("\xFE Track 9 does not exist.\n\n")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, TocFile, testing::ValuesIn(TocCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The TOC files of the shared samples (what cdrdao's conversion of a CUE
// sheet writes, and hand-written equivalents), over data files of 1000 and
// 600 sectors. The 2336-byte one carries the offset of 300 sectors of 2352
// bytes, as that conversion writes it: its blocks are read where it says,
// with a warning, and the part block at the end gives no row.
TEST(TocFile, SharedSamplesListTheirTracks) {
  if (!std::filesystem::exists(SharedSamples + "/toc")) GTEST_SKIP() << "no shared samples at " << SharedSamples;
  const std::string oneFile = Row(0, "00:00.00", 0, 705600) + Row(1, "00:04.00", 705600, 1058400) +
                              Row(2, "00:06.00", 1058400, 2352000);
  const struct {
    const char* toc;
    int blockSize;
    std::string rows;
  } samples[] = {
      {"hand.toc", 2352, oneFile},
      {"hand2.toc", 2352, oneFile},
      {"vcd.trackdb.toc", 2352, oneFile},
      {"vcd2.trackdb.toc", 2352,
       " FILE \"x.bin\"\n" + Row(0, "00:00.00", 0, 2352000) + " FILE \"y.bin\"\n" + Row(1, "00:13.25", 0, 352800) +
           Row(2, "00:15.25", 352800, 1411200)},
      {"vcd2336.trackdb.toc", 2336,
       Row(0, "00:00.00", 0, 700800, 2336) + Row(1, "00:04.00", 705600, 1056000, 2336) +
           Row(2, "00:06.00", 1056000, 2333792, 2336)},
  };
  for (const auto& sample : samples) {
    ScratchDir dir;
    WriteFile(dir / "x.bin", Sectors(1000, sample.blockSize));
    WriteFile(dir / "y.bin", Sectors(600, sample.blockSize));
    WriteFile(dir / "disc.toc", ReadFile(SharedSamples + "/toc/" + sample.toc));
    const RunResult run = ListRows("disc.toc", dir);
    EXPECT_EQ(ListingOf(run.out), ListingHeading + sample.rows + "\n") << sample.toc;
    const std::string warning = "\n** disc.toc: line 9: the offset 705600 is not a whole number of 2336-byte blocks. **\n\n";
    EXPECT_EQ(run.out.find(warning) != std::string::npos, sample.blockSize == 2336) << run.out;
  }
}

// Words a TOC file may begin with, in sheets: their rows are the sheet's.
TEST(TocFile, SheetsBeginningWithItsWordsAreReadAsSheets) {
  ScratchDir dir;
  WriteFile(dir / "x.bin", Sectors(20));
  const std::string lines = "FILE \"x.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\nINDEX 02 00:00:05\n";
  WriteText(dir / "plain.cue", lines);
  const std::string listing = ListingOf(ListRows("plain.cue", dir).out);
  ASSERT_NE(listing, "");
  for (const std::string& sheet : {"CATALOG \"0000000000000\"\n" + lines, "CATALOG 0000000000000\n" + lines,
                                   "TRACK 01 MODE2/2352\n" + lines}) {
    WriteText(dir / "disc.cue", sheet);
    EXPECT_EQ(ListingOf(ListRows("disc.cue", dir).out), listing) << sheet;
  }
}

// ---- Telling a TOC file from a CUE sheet past a broken first line.

// The tracks of 20 sectors, in each format, and what each lists.
const std::string TocTracks = "TRACK MODE2_RAW\n DATAFILE \"x.bin\" 0:0:10\nTRACK MODE2_RAW\n DATAFILE \"x.bin\" #23520\n";
const std::string TocRows = Row(0, "00:00.00", 0, 23520) + Row(1, "00:00.10", 23520, 47040);
const std::string SheetTracks = "FILE \"x.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\nINDEX 02 00:00:05\n";
// The INDEX 02 line is an entry point: the row before it runs up to it.
const std::string SheetRows = Row(0, "00:00.00", 0, 11760) + Row(1, "00:00.05", 11760, 47040);

// What a run of -cue2mpg -track9 prints when it lists `rows`, or when the
// file is refused with "Error in `problem`.".
std::string Listed(const std::string& input, const std::string& rows) {
  return Cue2MpgOpening(input) + "- Selected track #9\n\n" + ListingHeading + rows + "\n\xFE Track 9 does not exist.\n\n";
}
std::string Refused(const std::string& input, const std::string& problem) {
  return Cue2MpgOpening(input) + "Error in " + problem + ".\n\n";
}

struct ToldText {
  std::string text;
  std::string out;  // the whole output of -cue2mpg -track9; the status is 1 either way
};

void ExpectTold(const std::vector<ToldText>& cases) {
  for (const ToldText& told : cases) {
    ScratchDir dir;
    WriteFile(dir / "x.bin", Sectors(20));
    WriteText(dir / "disc.toc", told.text);
    const std::vector<std::string> before = FilesIn(dir);
    const RunResult run = RunSorvela({"-cue2mpg", "-track9", "disc.toc", "out"}, dir.path());
    EXPECT_EQ(run.out, told.out) << told.text;
    EXPECT_EQ(run.status, 1) << told.text;
    EXPECT_EQ(FilesIn(dir), before) << told.text;
  }
}

// Broken CATALOG lines, and the fault a TOC file that begins with them is
// refused for. A sheet, whose reader passes over its CATALOG line, lists
// its rows after any of them.
const struct {
  std::string lines;
  std::string problem;
} BrokenCatalogs[] = {
    {"CATALOG\n", "line 1: CATALOG without its number, 13 digits in quotes"},
    {"CATALOG // the number is missing\n", "line 1: CATALOG without its number, 13 digits in quotes"},
    {"CATALOG 123456789012\n", "line 1: the catalog number 123456789012 is not 13 digits in quotes"},
    {"CATALOG 12345678901234\n", "line 1: the catalog number 12345678901234 is not 13 digits in quotes"},
    {"CATALOG 123456789012 CD_ROM_XA // the number\n",
     "line 1: the catalog number 123456789012 is not 13 digits in quotes"},
    {"CATALOG 0000000000000\n", "line 1: the catalog number 0000000000000 is not 13 digits in quotes"},
    {"CATALOG \"123456789012\"\n", "line 1: the catalog number \"123456789012\" is not 13 digits in quotes"},
    {"CATALOG \"12345678901234\"\n", "line 1: the catalog number \"12345678901234\" is not 13 digits in quotes"},
    {"CATALOG ABCDEFGHIJKLM\n", "line 1: the catalog number ABCDEFGHIJKLM is not 13 digits in quotes"},
    {"CATALOG 123456789012X\n", "line 1: the catalog number 123456789012X is not 13 digits in quotes"},
    {"CATALOG \"123456789012X\"\n", "line 1: the catalog number \"123456789012X\" is not 13 digits in quotes"},
    {"CATALOG \"1234567890123\n", "line 1: the catalog number \"1234567890123 is not 13 digits in quotes"},
    {"// made by hand\n\nCATALOG 1234-5678\n", "line 3: the catalog number 1234-5678 is not 13 digits in quotes"},
    {"CATALOG \"0000000000000\"\nCATALOG\n", "line 2: CATALOG without its number, 13 digits in quotes"},
};

// Each TOC file's beginning after the broken line: a disc type, the first
// track's number, CD-TEXT, a comment or its first TRACK line, of a data or
// an audio track.
const std::string TocBeginnings[] = {
    TocTracks,
    "CD_DA\n" + TocTracks,
    "CD_ROM\n" + TocTracks,
    "CD_ROM_XA\n" + TocTracks,
    "CD_I\n" + TocTracks,
    "FIRST_TRACK_NO 1\n" + TocTracks,
    "CD_TEXT {\n LANGUAGE_MAP { 0 : EN }\n}\n" + TocTracks,
    "// Track 1\n" + TocTracks,
    "TRACK AUDIO\n FILE \"x.bin\" 0 0:0:10\nTRACK AUDIO\n FILE \"x.bin\" 0:0:10\n",
};

TEST(TocOrSheet, BrokenCatalogLineIsATocFaultOnItsLineAndASheetsLineToPassOver) {
  std::vector<ToldText> cases;
  for (const auto& broken : BrokenCatalogs) {
    for (const std::string& beginning : TocBeginnings)
      cases.push_back({broken.lines + beginning, Refused("disc.toc", "TOC file!  disc.toc: " + broken.problem)});
    cases.push_back({broken.lines + SheetTracks, Listed("disc.toc", SheetRows)});
    cases.push_back({broken.lines + "REM COMMENT \"// not a TOC comment\"\nTRACK 01 MODE2/2352\n" + SheetTracks,
                     Listed("disc.toc", SheetRows)});
  }
  ExpectTold(cases);
}

// Files told by their lines beyond the first: the first line that only one
// format holds tells, whatever stands before it.
TEST(TocOrSheet, FirstLineOnlyOneFormatHoldsTellsIt) {
  const std::string tocFile = "TOC file!  disc.toc: ";
  ExpectTold({
      // Comments alone before the first TRACK, as the writers of TOC files put them.
      {"// Generated by hand\n// for a test\n\n" + TocTracks, Listed("disc.toc", TocRows)},
      {"CATALOG \"0000000000000\"\n// Track 1\n" + TocTracks, Listed("disc.toc", TocRows)},
      // With no line that tells, a // comment tells a TOC file.
      {"// nothing else\n", Refused("disc.toc", tocFile + "line 2: the file holds no TRACK")},
      {"CATALOG\n  // a comment\n", Refused("disc.toc", tocFile + "line 1: CATALOG without its number, 13 digits in quotes")},
      {"CATALOG\n", Refused("disc.toc", "CUE file!  Missing FILE information")},
      {"REM no TOC words // here\n", Refused("disc.toc", "CUE file!  Missing FILE information")},
      // A piece or START tells a TOC file after a TRACK line without its mode.
      {"TRACK\n DATAFILE \"x.bin\"\n",
       Refused("disc.toc", tocFile + "line 2: the word DATAFILE where a mode (AUDIO, MODE1, MODE1_RAW, MODE2, MODE2_RAW, "
                                     "MODE2_FORM1, MODE2_FORM2, MODE2_FORM_MIX) was expected")},
      {"TITLE \"x\"\nAUDIOFILE \"x.bin\" 0\n", Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"TITLE Mr. X\nSILENCE 0:0:1\n", Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"TITLE\nZERO 0:0:1\n", Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"TITLE\nSTART\n", Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"TITLE\nFIFO \"x\" 1\n", Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"TITLE\nCD_TEXT\n{ }\n" + TocTracks, Refused("disc.toc", tocFile + "line 1: the word TITLE where TRACK was expected")},
      {"\xEF\xBB\xBF" "CD_ROM_XA\n" + TocTracks, Refused("disc.toc", tocFile + "line 1: the character 0xef begins no word")},
      // TOC words later in a line, or CD_TEXT without its block, tell nothing.
      {"TITLE START\nREM ZERO\nCD_TEXT\nINDEX\n", Refused("disc.toc", "CUE file!  INDEX line without its number or time")},
      // A sheet's FILE line ends in its file's type; TOC words after it are
      // words its reader passes over.
      {"CATALOG\nFILE \"x.bin\" MOTOROLA\nZERO\n" + SheetTracks.substr(SheetTracks.find('\n') + 1),
       Listed("disc.toc", SheetRows)},
      {"CATALOG\nFILE x.bin WAVE\nDATAFILE\n" + SheetTracks.substr(SheetTracks.find('\n') + 1),
       Listed("disc.toc", SheetRows)},
      {"CATALOG\n  FILE \"x.bin\" BINARY  \r\nCD_ROM_XA\n" + SheetTracks.substr(SheetTracks.find('\n') + 1),
       Listed("disc.toc", SheetRows)},
      {"CATALOG\nFILE \"x.bin\" AIFF\nSTART\n" + SheetTracks.substr(SheetTracks.find('\n') + 1), Listed("disc.toc", SheetRows)},
      {"CATALOG\nFILE \"x.bin\" MP3\nSTART\n" + SheetTracks.substr(SheetTracks.find('\n') + 1), Listed("disc.toc", SheetRows)},
      // A sheet's TRACK line has a number; a TOC file's FILE piece ends in a count.
      {"CATALOG\nTRACK 01 AUDIO\nCD_DA\n" + SheetTracks, Listed("disc.toc", SheetRows)},
      {"CATALOG\nFILE \"x.bin\" 0 0:0:10\nCD_DA\n" + TocTracks,
       Refused("disc.toc", tocFile + "line 1: CATALOG without its number, 13 digits in quotes")},
  });
}

// ---- TOC files that cannot be used.

struct BrokenToc {
  const char* name;
  std::string toc;
  std::string problem;  // what the message says after the file's name
  std::function<void(const ScratchDir&)> prepare = [](const ScratchDir&) {};
};

const std::string Header = "CD_ROM_XA\nTRACK MODE2_RAW\n";
const std::string SecondTrack = "TRACK MODE2_RAW\n DATAFILE \"x.bin\" #23520\n";

std::string ManyTracks(int count) {
  std::string text = "CD_ROM_XA\n";
  for (int i = 0; i < count; ++i) text += "TRACK MODE2_RAW\n ZERO 0:0:1\n";
  return text;
}

const std::vector<BrokenToc> BrokenTocs{
    {"UnknownMode", "CD_ROM_XA\nTRACK MODE3\n",
     "line 2: the word MODE3 where a mode (AUDIO, MODE1, MODE1_RAW, MODE2, MODE2_RAW, MODE2_FORM1, MODE2_FORM2, "
     "MODE2_FORM_MIX) was expected"},
    {"KeywordInLowerCase", Header + " datafile \"x.bin\"\n", "line 2: track 1 has no piece (DATAFILE, FILE, ZERO, ...)"},
    {"UnknownWord", Header + " DATAFILE \"x.bin\" 0:0:10\n FLAGS DCP\n" + SecondTrack,
     "line 4: the word FLAGS where a piece, START, END, INDEX or TRACK was expected"},
    {"PieceAfterIndex", Header + " DATAFILE \"x.bin\" 0:0:10\n INDEX 0:0:5\n DATAFILE \"x.bin\" #23520\n",
     "line 5: the word DATAFILE where INDEX or TRACK was expected"},
    {"NoTrack", "CD_ROM_XA\n// nothing else\n", "line 3: the file holds no TRACK"},
    {"CharacterOfNoWord", "CD_ROM_XA\n\n@\n", "line 3: the character 0x40 begins no word"},
    {"StringWithoutItsQuote", Header + " DATAFILE \"x.bin\n", "line 3: a string has no closing quote on its line"},
    // The quote on the next line does not close it.
    {"StringLeftOpenBeforeAnotherLine", Header + " DATAFILE \"x.bin\n DATAFILE \"x.bin\"\n" + SecondTrack,
     "line 3: a string has no closing quote on its line"},
    {"UnknownEscape", Header + " DATAFILE \"x\\n.bin\"\n",
     "line 3: a string holds a backslash that is not \\\", \\\\ or \\ and three octal digits"},
    {"SecondsPastFiftyNine", Header + " DATAFILE \"x.bin\" 00:60:00\n",
     "line 3: the time 0:60:0 is not minutes (up to 9999), seconds (up to 59) and frames (up to 74)"},
    {"FramesPastSeventyFour", Header + " DATAFILE \"x.bin\" 00:00:75\n",
     "line 3: the time 0:0:75 is not minutes (up to 9999), seconds (up to 59) and frames (up to 74)"},
    {"NumberTooLarge", Header + " DATAFILE \"x.bin\" #10000000000000000\n", "line 3: a number is larger than 10^15"},
    {"TimeMissing", Header + " DATAFILE \"x.bin\" 0:0:10\n INDEX 5\n" + SecondTrack,
     "line 4: the number 5 where a time m:s:f after INDEX was expected"},
    {"CdTextNotClosed", "CD_ROM_XA\nCD_TEXT {\n LANGUAGE 0 { TITLE \"x\" }\n", "line 2: the CD_TEXT block has no closing '}'"},
    {"EmptyName", Header + " DATAFILE \"\"\n", "line 3: an empty file name"},
    {"NulInName", Header + " DATAFILE \"x\\000.bin\"\n", "line 3: a file name holds a NUL byte"},
    {"StandardInput", Header + " DATAFILE \"-\"\n",
     "line 3: the file name \"-\" reads standard input, which a conversion cannot use"},
    {"FifoPiece", Header + " FIFO \"x.bin\" 2352\n",
     "line 3: a FIFO piece, read from a program through a pipe, cannot be read; a conversion reads files"},
    {"FileThatIsAFifo", Header + " DATAFILE \"pipe.bin\"\n" + SecondTrack,
     "line 3: pipe.bin is a FIFO (named pipe), which a conversion cannot read",
     [](const ScratchDir& dir) {
       SKIP_ON_WINDOWS("FIFOs are not files there");
       ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
     }},
    {"WaveFile", "CD_DA\nTRACK AUDIO\n AUDIOFILE \"song.WAV\" 0\n",
     "line 3: song.WAV is a WAVE file, whose header is not passed over; give its raw samples instead"},
    {"MissingFile", Header + " DATAFILE \"none.bin\"\n",
     "line 3: none.bin could not be opened, beside the TOC file or in the current folder"},
    {"OffsetPastTheFile", Header + " DATAFILE \"x.bin\" #47041\n",
     "line 3: the piece starts at byte 47041, past the end of its file at 47040"},
    {"LengthPastTheFile", Header + " DATAFILE \"x.bin\" #23520 0:0:11\n",
     "line 3: the piece of 25872 bytes from byte 23520 runs past the end of its file at 47040"},
    {"SecondStart", Header + " DATAFILE \"x.bin\" 0:0:10\n START 0:0:2\n START\n" + SecondTrack,
     "line 5: a second START, or a START after PREGAP, in track 1"},
    {"SecondBareStart", Header + " DATAFILE \"x.bin\" 0:0:2\n START\n DATAFILE \"x.bin\" #4704 0:0:8\n START\n" + SecondTrack,
     "line 6: a second START, or a START after PREGAP, in track 1"},
    {"StartAfterPregap", Header + " PREGAP 0:0:2\n START\n DATAFILE \"x.bin\" 0:0:10\n" + SecondTrack,
     "line 4: a second START, or a START after PREGAP, in track 1"},
    {"StartPastTheTrack", Header + " DATAFILE \"x.bin\" 0:0:10\n START 0:0:10\n" + SecondTrack,
     "line 4: index 1 lies at block 10 of track 1, which has 10 blocks"},
    {"IndexNotAfterTheOneBefore", Header + " DATAFILE \"x.bin\" 0:0:10\n INDEX 0:0:5\n INDEX 0:0:5\n" + SecondTrack,
     "line 5: the INDEX at block 5 of track 1 does not lie after the mark before it and inside the track (10 blocks)"},
    {"IndexPastTheTrack", Header + " DATAFILE \"x.bin\" 0:0:10\n INDEX 0:0:10\n" + SecondTrack,
     "line 4: the INDEX at block 10 of track 1 does not lie after the mark before it and inside the track (10 blocks)"},
    {"ZerosInsideARow", Header + " DATAFILE \"x.bin\" 0:0:5\n ZERO 0:0:1\n DATAFILE \"x.bin\" #11760 0:0:4\n" + SecondTrack,
     "line 5: the piece does not continue the bytes before it in track 1's row at sector 0, in the same file: a row is "
     "one byte range of one file"},
    {"TwoFilesInOneRow", Header + " DATAFILE \"x.bin\" 0:0:5\n DATAFILE \"y.bin\"\n" + SecondTrack,
     "line 4: the piece does not continue the bytes before it in track 1's row at sector 0, in the same file: a row is "
     "one byte range of one file"},
    {"ZerosOfPartBlocks", Header + " DATAFILE \"x.bin\" 0:0:5\n ZERO 100\n" + SecondTrack,
     "line 4: 100 bytes of zeros at byte 11760 of track 1 are not whole blocks at a block's start"},
    {"TrackOfNoBlock", Header + " DATAFILE \"x.bin\" 0\n" + SecondTrack, "line 2: track 1 holds no block"},
    {"PastTheDisc", Header + " ZERO 99:57:70\n DATAFILE \"x.bin\"\n",
     "line 4: track 1 runs past the disc's last sector (99:59:74)"},
    {"HundredTracks", ManyTracks(100), "line 200: a TRACK beyond the 99 a disc holds"},
    // A lone track is one row only when it is Mode 1.
    {"OneMode1RowOnly", "CD_ROM_XA\nTRACK MODE1_RAW\n DATAFILE \"x.bin\"\n", "one row only: no track follows the first"},
    {"LargerThanATocFile", "CD_ROM_XA\n" + std::string(1 << 20, ' '),
     "1048586 bytes, more than the 1048576 of a TOC file"},
};

class BrokenTocFile : public testing::TestWithParam<BrokenToc> {};

TEST_P(BrokenTocFile, IsRefusedNamingItsLineBeforeAnyOutput) {
  const BrokenToc& broken = GetParam();
  ScratchDir dir;
  WriteFile(dir / "x.bin", Sectors(20));
  WriteFile(dir / "y.bin", Sectors(20));
  WriteText(dir / "disc.toc", broken.toc);
  broken.prepare(dir);
  if (IsSkipped()) return;
  const std::vector<std::string> before = FilesIn(dir);
  RunResult run = RunSorvela({"-cue2mpg", "disc.toc", "out"}, dir.path());
  EXPECT_EQ(run.out, Cue2MpgOpening("disc.toc") + "Error in TOC file!  disc.toc: " + broken.problem + ".\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenTocFile, testing::ValuesIn(BrokenTocs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
