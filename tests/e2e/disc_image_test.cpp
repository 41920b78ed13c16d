// Nero and CloneCD images on the CUE conversions: the sample disc in each
// layout gives the sheet's MPEG files, the layouts of real images list the
// right rows, and broken layouts are refused before any output exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <functional>

#include "tests/support/disc_images.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/external_tools.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/same_bytes.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const Bytes Bin = ReadFile(Sample + "/sample.bin");  // 1345 sectors
const Bytes Pal = ReadFile(Sample + "/pal.mpg");
const Bytes Ntsc = ReadFile(Sample + "/ntsc.mpg");

// The sample's tracks: the data track, then two movies behind two-second pregaps.
const std::vector<DiscTrack> SampleTracks{{0, 0, 300}, {300, 450, 747}, {747, 897, 1345}};


std::string Opening(const std::string& input) { return Cue2MpgOpening(input); }

// Bytes written as hexadecimal pairs; blanks are passed over.
Bytes Hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    ++i;
  }
  return bytes;
}

struct SampleLayout {
  const char* name;
  std::function<void(const ScratchDir&)> write;
  const char* input;  // as given on the command line
  std::string listing;
  std::vector<Movie> movies;  // every other output is empty
};

// The disc-at-once image holds the 150 sectors before sector 0, so its rows
// lie 352800 bytes further in; each main row runs to its track's end.
const std::string DaoListing = ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 1058400) +
                               ListingRow(1, "00:04.00", 2352, 1058400, 1411200) + ListingRow(2, "00:06.00", 2352, 1411200, 2109744) +
                               ListingRow(3, "00:09.72", 2352, 2109744, 2462544) + ListingRow(4, "00:11.72", 2352, 2462544, 3516240) +
                               "\n";

const std::vector<SampleLayout> SampleLayouts{
    {"NeroDiscAtOnceV2",
     [](const ScratchDir& dir) { WriteFile(dir / "disc.nrg", NeroDaoImageOf(Bin, SampleTracks, NeroFooter::V2)); },
     "disc.nrg", DaoListing, {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
    {"NeroDiscAtOnceV1",
     [](const ScratchDir& dir) { WriteFile(dir / "disc.nrg", NeroDaoImageOf(Bin, SampleTracks, NeroFooter::V1)); },
     "disc.nrg", DaoListing, {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
    // No pregap is stored track by track, so the movies are rows 1 and 2;
    // the image is told by its footer, whatever its name.
    {"NeroTrackAtOnce2336",
     [](const ScratchDir& dir) { WriteFile(dir / "tao.cue", NeroTaoImageOf(Bin, SampleTracks)); }, "tao",
     ListingHeading + ListingRow(0, "00:00.00", 2336, 0, 700800) + ListingRow(1, "00:06.00", 2336, 700800, 1394592) +
         ListingRow(2, "00:11.72", 2336, 1394592, 2441120) + "\n",
     {{"out01.mpg", &Pal}, {"out02.mpg", &Ntsc}}},
    // The rows of the sheet over the same image, byte for byte.
    {"CloneCd",
     [](const ScratchDir& dir) {
       WriteText(dir / "disc.ccd", CloneCdTextOf(SampleTracks));
       WriteFile(dir / "disc.img", Bin);
     },
     "disc.ccd",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 705600) + ListingRow(1, "00:04.00", 2352, 705600, 1058400) +
         ListingRow(2, "00:06.00", 2352, 1058400, 1756944) + ListingRow(3, "00:09.72", 2352, 1756944, 2109744) +
         ListingRow(4, "00:11.72", 2352, 2109744, 3163440) + "\n",
     {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
    {"CloneCdInCapitals",
     [](const ScratchDir& dir) {
       WriteText(dir / "DISC.CCD", CloneCdTextOf(SampleTracks));
       WriteFile(dir / "DISC.IMG", Bin);
     },
     "DISC.CCD", "", {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
    // The image's extension in the other letter case than the control file's.
    {"CloneCdImageInCapitals",
     [](const ScratchDir& dir) {
       WriteText(dir / "disc.ccd", CloneCdTextOf(SampleTracks));
       WriteFile(dir / "disc.IMG", Bin);
     },
     "disc.ccd", "", {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
    {"CloneCdControlFileInCapitals",
     [](const ScratchDir& dir) {
       WriteText(dir / "DISC.CCD", CloneCdTextOf(SampleTracks));
       WriteFile(dir / "DISC.img", Bin);
     },
     "DISC.CCD", "", {{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}}},
};

class SampleDiscImage : public testing::TestWithParam<SampleLayout> {};

// -fix drops the empty sectors behind each stream, so every layout gives
// the authored streams, as the one-BIN sheet does.
TEST_P(SampleDiscImage, Cue2MpgFixGivesTheSheetsMovies) {
  const SampleLayout& layout = GetParam();
  ScratchDir dir;
  layout.write(dir);
  ExpectMoviesUnderFix(dir, layout.input, layout.listing, layout.movies);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SampleDiscImage, testing::ValuesIn(SampleLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The same image under a CloneCD control file and under a one-FILE sheet:
// every line of every conversion is the same but the source's name.
// The rows of a listing, each as its number, time, sector size and length
// in bytes: what a layout that stores the disc from another offset lists as
// the sheet does.
std::string RowLengths(const std::string& out) {
  std::string rows;
  std::istringstream lines(ListingOf(out));
  for (std::string line; std::getline(lines, line);) {
    int number, size;
    char time[16];
    long long start, end;
    if (std::sscanf(line.c_str(), " %d %15s %d bytes/sector %lld %lld", &number, time, &size, &start, &end) == 5)
      rows += std::to_string(number) + " " + time + " " + std::to_string(size) + " " + std::to_string(end - start) + "\n";
  }
  return rows;
}

enum class SheetMatch { Printed, Rows };

// Each CUE conversion of `image` writes the files that it writes of `sheet`,
// the one-file sheet of the same disc, and prints what it prints of the
// sheet (but for the input's name), or, where the image holds the disc from
// another offset, lists rows of the same times and lengths.
void ExpectRunsAsTheSheet(const ScratchDir& dir, const std::string& image, const std::string& sheet, SheetMatch match) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-cue2mpg"}, {"-cue2raw", "-track2"}, {"-cue2dat"}, {"-cue2mpg", "-nobumper", "-track4"}}) {
    std::vector<std::string> fromImage = options, fromSheet = options;
    fromImage.insert(fromImage.end(), {image, "a/out"});
    fromSheet.insert(fromSheet.end(), {sheet, "b/out"});
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    RunResult fromImageRun = RunSorvela(fromImage, dir.path());
    RunResult fromSheetRun = RunSorvela(fromSheet, dir.path());
    EXPECT_EQ(fromImageRun.status, 0) << fromImageRun.out;
    std::string expected = fromSheetRun.out;
    expected.replace(expected.find(sheet), sheet.size(), image);
    for (std::size_t at; (at = expected.find("b/out")) != std::string::npos;) expected.replace(at, 5, "a/out");
    if (match == SheetMatch::Printed)
      EXPECT_EQ(fromImageRun.out, expected) << image << " " << options[0];
    else
      EXPECT_EQ(RowLengths(fromImageRun.out), RowLengths(expected)) << image << " " << options[0];
    for (const auto& entry : std::filesystem::directory_iterator(dir / "b"))
      EXPECT_SAME_BYTES(ReadFile(dir / "a" / entry.path().filename()), ReadFile(entry.path())) << entry.path();
    const auto count = [](const std::string& folder) {
      return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    EXPECT_EQ(count(dir / "a"), count(dir / "b")) << image << " " << options[0];
    std::filesystem::remove_all(dir / "a");
    std::filesystem::remove_all(dir / "b");
  }
}

TEST(CloneCdImage, RunsExactlyAsTheOneFileSheetOfTheSameImage) {
  ScratchDir dir;
  WriteText(dir / "disc.ccd", CloneCdTextOf(SampleTracks));
  WriteFile(dir / "disc.img", Bin);
  WriteText(dir / "sheet.cue",
            "FILE \"disc.img\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
            "    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n  TRACK 03 MODE2/2352\n    INDEX 00 00:09:72\n"
            "    INDEX 01 00:11:72\n");
  ExpectRunsAsTheSheet(dir, "disc.ccd", "sheet.cue", SheetMatch::Printed);
}

// The sample disc with entry points: two in the PAL movie, at sectors 600
// and 700, one in the NTSC movie at 1000. A layout that records them gives
// a row for each, as the sheet does, so -track4 is the same row in both.
const std::vector<DiscTrack> ChapteredTracks{{0, 0, 300}, {300, 450, 747, {600, 700}}, {747, 897, 1345, {1000}}};
const char* const ChapteredSheet =
    "FILE \"disc.img\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
    "    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n    INDEX 02 00:08:00\n    INDEX 03 00:09:25\n"
    "  TRACK 03 MODE2/2352\n    INDEX 00 00:09:72\n    INDEX 01 00:11:72\n    INDEX 02 00:13:25\n";

struct ChapteredLayout {
  const char* name;
  const char* input;
  std::function<void(const ScratchDir&)> write;
  SheetMatch match;
};

void PrintTo(const ChapteredLayout& layout, std::ostream* out) { *out << layout.name; }

class ChapteredDisc : public testing::TestWithParam<ChapteredLayout> {};

TEST_P(ChapteredDisc, ListsAndWritesAnEntryPointsRowAsTheSheet) {
  ScratchDir dir;
  WriteFile(dir / "disc.img", Bin);
  WriteText(dir / "sheet.cue", ChapteredSheet);
  GetParam().write(dir);
  const RunResult listed = RunSorvela({"-cue2mpg", "-track9", GetParam().input, "out"}, dir.path());
  EXPECT_NE(RowLengths(listed.out).find("2 00:06.00 2352 352800\n3 00:08.00 2352 235200\n4 00:09.25 2352 110544\n"),
            std::string::npos)
      << listed.out;
  ExpectRunsAsTheSheet(dir, GetParam().input, "sheet.cue", GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChapteredDisc,
    testing::Values(
        ChapteredLayout{"NeroDiscAtOnceCuex", "disc.nrg",
                        [](const ScratchDir& dir) {
                          WriteFile(dir / "disc.nrg", NeroDaoImageOf(Bin, ChapteredTracks, NeroFooter::V2));
                        },
                        SheetMatch::Rows},
        ChapteredLayout{"NeroDiscAtOnceCues", "disc.nrg",
                        [](const ScratchDir& dir) {
                          WriteFile(dir / "disc.nrg", NeroDaoImageOf(Bin, ChapteredTracks, NeroFooter::V1));
                        },
                        SheetMatch::Rows},
        ChapteredLayout{"DiscJuggler", "disc.cdi",
                        [](const ScratchDir& dir) { WriteFile(dir / "disc.cdi", DiscJugglerImageOf(Bin, ChapteredTracks, 2)); },
                        SheetMatch::Rows},
        ChapteredLayout{"CloneCd", "disc.ccd",
                        [](const ScratchDir& dir) { WriteText(dir / "disc.ccd", CloneCdTextOf(ChapteredTracks)); },
                        SheetMatch::Printed}),
    [](const auto& info) { return std::string(info.param.name); });

// Without -fix the empty sectors behind a stream come out as zero pieces. A
// Nero track's main row runs to the track's end, as the sheet's row runs up
// to the next row: the same zero pieces behind each movie.
TEST(NeroImage, Cue2MpgTracksEqualTheSheetsRows) {
  ScratchDir dir;
  WriteFile(dir / "dao.nrg", NeroDaoImageOf(Bin, SampleTracks, NeroFooter::V2));
  WriteFile(dir / "tao.nrg", NeroTaoImageOf(Bin, SampleTracks));
  ASSERT_EQ(RunSorvela({"-cue2mpg", Sample + "/sample.cue", "cue"}, dir.path()).status, 0);
  ASSERT_EQ(RunSorvela({"-cue2mpg", "dao.nrg", "dao"}, dir.path()).status, 0);
  ASSERT_EQ(RunSorvela({"-cue2mpg", "tao.nrg", "tao"}, dir.path()).status, 0);
  const Bytes pal = ReadFile(dir / "cue02.mpg");
  const Bytes ntsc = ReadFile(dir / "cue04.mpg");
  EXPECT_EQ(Slice(ntsc, 0, Ntsc.size()), Ntsc);
  EXPECT_EQ(ReadFile(dir / "dao02.mpg"), pal);
  EXPECT_EQ(ReadFile(dir / "dao04.mpg"), ntsc);
  EXPECT_EQ(ReadFile(dir / "tao01.mpg"), pal);
  EXPECT_EQ(ReadFile(dir / "tao02.mpg"), ntsc);
}

// vcdimager's own Nero writer (track at once, 2336-byte sectors) on the
// sample's two streams: the same rows as the layout built here, and -fix
// gives both streams back.
TEST(NeroImage, ImageWrittenByVcdimagerGivesTheStreamsBack) {
  if (!Installed("vcdxbuild")) GTEST_SKIP() << "vcdimager is not installed";
  ScratchDir dir;
  WriteFile(dir / "pal.mpg", Pal);
  WriteFile(dir / "ntsc.mpg", Ntsc);
  ASSERT_TRUE(RunTool("vcdxgen -t vcd2 pal.mpg ntsc.mpg", dir.path()));
  ASSERT_TRUE(RunTool("vcdxbuild -i nrg -o nrg=vcd.nrg videocd.xml", dir.path()));
  RunResult run = RunSorvela({"-cue2mpg", "-fix", "vcd.nrg", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2336, 0, 700800) +
                                    ListingRow(1, "00:06.00", 2336, 700800, 1394592) +
                                    ListingRow(2, "00:11.72", 2336, 1394592, 2441120) + "\n");
  EXPECT_SAME_BYTES(ReadFile(dir / "out01.mpg"), Pal);
  EXPECT_SAME_BYTES(ReadFile(dir / "out02.mpg"), Ntsc);
}

// cue2raw copies each row whole: a Nero track's main row holds every sector
// from index 1 to the track's end.
TEST(NeroImage, Cue2RawCopiesEveryRowWhole) {
  ScratchDir dir;
  const Bytes dao = NeroDaoImageOf(Bin, SampleTracks, NeroFooter::V2);
  const Bytes tao = NeroTaoImageOf(Bin, SampleTracks);
  WriteFile(dir / "dao.nrg", dao);
  WriteFile(dir / "tao.nrg", tao);
  ASSERT_EQ(RunSorvela({"-cue2raw", "dao.nrg", "dao"}, dir.path()).status, 0);
  ASSERT_EQ(RunSorvela({"-cue2raw", "tao.nrg", "tao"}, dir.path()).status, 0);
  EXPECT_EQ(ReadFile(dir / "dao02.raw"), Slice(Bin, 450 * 2352, (747 - 450) * 2352));
  EXPECT_EQ(ReadFile(dir / "dao03.raw"), Slice(Bin, 747 * 2352, 150 * 2352));
  EXPECT_EQ(ReadFile(dir / "dao04.raw"), Slice(Bin, 897 * 2352, (1345 - 897) * 2352));
  EXPECT_EQ(ReadFile(dir / "tao01.raw"), Slice(tao, 700800, 1394592 - 700800));
  EXPECT_EQ(ReadFile(dir / "tao02.raw"), Slice(tao, 1394592, 2441120 - 1394592));
}

// Runs -track9 on `input`, which lists the rows and stops: no such row.
RunResult ListRows(const std::string& input, const ScratchDir& dir) {
  return RunSorvela({"-cue2mpg", "-track9", input, "out"}, dir.path());
}

std::string ListedThenStopped(const std::string& input, const std::string& listing) {
  return Opening(input) + "- Selected track #9\n\n" + listing + "\xFE Track 9 does not exist.\n\n";
}

// A Super Video CD written track by track: five tracks of 2336-byte
// sectors, three of them of 75 sectors, behind two-second gaps on the disc.
TEST(NeroImage, TrackAtOnceSuperVideoCdListsItsFiveTracks) {
  ScratchDir dir;
  const Bytes chunks = Hex(
      "45544e46 00000064"
      "00000000 00181880 00000003 00000000 00000000"
      "00181880 0002ac60 00000003 000002a4 00000000"
      "001ac4e0 0002ac60 00000003 000002ef 00000000"
      "001d7140 0002ac60 00000003 0000033a 00000000"
      "00201da0 00080520 00000003 00000385 00000000"
      "53494e46 00000004 00000005"
      "454e4421 00000000");
  const Bytes image = NeroImage(Bytes(2630336, 0x00), chunks, NeroFooter::V1);
  ASSERT_EQ(image.size(), 2630472u);
  WriteFile(dir / "videocd.nrg", image);
  RunResult run = ListRows("videocd.nrg", dir);
  EXPECT_EQ(run.out, ListedThenStopped("videocd.nrg", ListingHeading + ListingRow(0, "00:00.00", 2336, 0, 1579136) +
                                                          ListingRow(1, "00:11.01", 2336, 1579136, 1754336) +
                                                          ListingRow(2, "00:14.01", 2336, 1754336, 1929536) +
                                                          ListingRow(3, "00:17.01", 2336, 1929536, 2104736) +
                                                          ListingRow(4, "00:20.01", 2336, 2104736, 2630336) + "\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"videocd.nrg"});
}

// An audio disc written at once, whose track 1 has its index 1 at sector
// 150: the part of its pregap from sector 0 on is a hidden track, row 0 as
// on a sheet of the disc; the part before sector 0 has no row. Track 2's
// pregap is a row of its own.
TEST(NeroImage, DiscAtOnceAudioDiscListsPregapAndTracks) {
  ScratchDir dir;
  const Bytes daox = DaoBody(1, {{2352, 0x07, 0, 705600, 882000}, {2352, 0x07, 882000, 1058400, 1063104}}, 8, 0x00);
  ASSERT_EQ(Slice(daox, 0, 22), Hex("0000006A 00000000000000000000000000 0000010102"));
  const Bytes cuex = Hex("01000000 FFFFFF6A 21010000 FFFFFF6A 21010100 00000096 21020000 000000E1"
                         "21020100 0000012C 01AA0100 0000012E");
  const Bytes chunks = Concat({NeroChunk("CUEX", cuex), NeroChunk("DAOX", daox), NeroChunk("SINF", {0, 0, 0, 2}),
                               NeroChunk("MTYP", {0, 0, 0, 1}), NeroChunk("END!", {})});
  const Bytes image = NeroImage(Bytes(1063104, 0x00), chunks, NeroFooter::V2);
  ASSERT_EQ(Slice(image, image.size() - 12, 12), Hex("4E455235 00000000001038C0"));
  WriteFile(dir / "p1.nrg", image);
  RunResult run = ListRows("p1.nrg", dir);
  EXPECT_EQ(run.out, ListedThenStopped("p1.nrg", ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 705600) +
                                                     ListingRow(1, "00:02.00", 2352, 705600, 882000) +
                                                     ListingRow(2, "00:03.00", 2352, 882000, 1058400) +
                                                     ListingRow(3, "00:04.00", 2352, 1058400, 1063104) + "\n"));
  EXPECT_EQ(run.status, 1);
}

// Mode code 6 in a track-at-once list: raw sectors when the track begins
// with the sync pattern and its length divides by 2352, else 2336-byte ones.
TEST(NeroImage, TrackAtOnceModeSixTellsRawFromHeaderlessSectors) {
  ScratchDir dir;
  const Bytes raw = Concat({EmptyRawSector(0), EmptyRawSector(1)});
  const Bytes headerless(343392, 0x00);  // 146 x 2352 = 147 x 2336, no sync
  const Bytes bare(2 * 2336, 0x00);
  const std::vector<NeroTaoTrack> tracks{{0, 4704, 6, 0}, {4704, 343392, 6, 2}, {348096, 4672, 6, 149}};
  WriteFile(dir / "mixed.nrg", NeroImage(Concat({raw, headerless, bare}),
                                         Concat({NeroChunk("ETN2", TaoBody(tracks, 8)), NeroChunk("END!", {})}),
                                         NeroFooter::V2));
  RunResult run = ListRows("mixed.nrg", dir);
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 4704) + ListingRow(1, "00:02.02", 2336, 4704, 348096) +
                                    ListingRow(2, "00:05.74", 2336, 348096, 352768) + "\n");
}

// A track-at-once start field is either the track's sector in the file or
// its sector on the disc; any other value is reported and passed over.
TEST(NeroImage, TrackAtOnceStartFieldOfNeitherKindIsReported) {
  ScratchDir dir;
  const std::vector<NeroTaoTrack> tracks{{0, 10 * 2336, 3, 0}, {10 * 2336, 10 * 2336, 3, 7}};
  WriteFile(dir / "disc.nrg", NeroImage(Bytes(20 * 2336, 0x00),
                                        Concat({NeroChunk("ETNF", TaoBody(tracks, 4)), NeroChunk("END!", {})}),
                                        NeroFooter::V1));
  RunResult run = ListRows("disc.nrg", dir);
  EXPECT_EQ(run.out, Opening("disc.nrg") + "\n** disc.nrg: track 2 gives its start as sector 7; it is read at sector 160. **\n\n" +
                         "- Selected track #9\n\n" + ListingHeading + ListingRow(0, "00:00.00", 2336, 0, 23360) +
                         ListingRow(1, "00:02.10", 2336, 23360, 46720) + "\n\xFE Track 9 does not exist.\n\n");
  EXPECT_EQ(run.status, 1);
}

// The worked CloneCD text of a Video CD 2.0 of three movies, entries and
// track sections as written, over an image of 3213 sectors.
TEST(CloneCdImage, WorkedControlFileListsTheRowsOfItsSheet) {
  ScratchDir dir;
  std::string text = "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=7\r\nSessions=1\r\nDataTracksScrambled=0\r\n"
                     "CDTextLength=0\r\n[Session 1]\r\nPreGapMode=2\r\nPreGapSubC=0\r\n";
  const struct {
    const char* point;
    int minutes, seconds, frames, plba;
  } entries[] = {{"0xa0", 1, 32, 0, 6750}, {"0xa1", 4, 0, 0, 17850}, {"0xa2", 0, 44, 63, 3213}, {"0x01", 0, 2, 0, 0},
                 {"0x02", 0, 8, 0, 450},   {"0x03", 0, 13, 72, 897}, {"0x04", 0, 36, 66, 2616}};
  for (int i = 0; i < 7; ++i) {
    char entry[320];
    std::snprintf(entry, sizeof entry,
                  "[Entry %d]\r\nSession=1\r\nPoint=%s\r\nADR=0x01\r\nControl=0x06\r\nTrackNo=0\r\nAMin=0\r\nASec=0\r\n"
                  "AFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=%d\r\nPSec=%d\r\nPFrame=%d\r\nPLBA=%d\r\n",
                  i, entries[i].point, entries[i].minutes, entries[i].seconds, entries[i].frames, entries[i].plba);
    text += entry;
  }
  text += "[TRACK 1]\r\nMODE=2\r\nINDEX 1=0\r\n[TRACK 2]\r\nMODE=2\r\nINDEX 0=300\r\nINDEX 1=450\r\n"
          "[TRACK 3]\r\nMODE=2\r\nINDEX 0=747\r\nINDEX 1=897\r\n[TRACK 4]\r\nMODE=2\r\nINDEX 0=2466\r\nINDEX 1=2616\r\n";
  WriteText(dir / "vcd2.ccd", text);
  WriteFile(dir / "vcd2.img", Bytes(7556976, 0x00));
  WriteFile(dir / "vcd2.sub", Bytes(308448, 0x00));
  RunResult run = ListRows("vcd2.ccd", dir);
  EXPECT_EQ(run.out, ListedThenStopped("vcd2.ccd", ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 705600) +
                                                       ListingRow(1, "00:04.00", 2352, 705600, 1058400) +
                                                       ListingRow(2, "00:06.00", 2352, 1058400, 1756944) +
                                                       ListingRow(3, "00:09.72", 2352, 1756944, 2109744) +
                                                       ListingRow(4, "00:11.72", 2352, 2109744, 5800032) +
                                                       ListingRow(5, "00:32.66", 2352, 5800032, 6152832) +
                                                       ListingRow(6, "00:34.66", 2352, 6152832, 7556976) + "\n"));
  EXPECT_EQ(run.status, 1);
}

// Track starts alone give no pregap rows: a control file without [TRACK n]
// sections (version 2) has its tracks from the [Entry] points alone, and an
// INDEX 0 at its track's INDEX 1 marks no pregap.
TEST(CloneCdImage, TrackStartsAloneGiveNoPregapRows) {
  const std::string text = CloneCdTextOf({{0, 0, 8}, {8, 10, 20}});
  std::string noPregap = text;
  noPregap.replace(noPregap.find("INDEX 0=8"), 9, "INDEX 0=10");
  for (const std::string& control : {text.substr(0, text.find("[TRACK 1]")), noPregap}) {
    ScratchDir dir;
    WriteText(dir / "disc.ccd", control);
    WriteFile(dir / "disc.img", Bytes(20 * 2352, 0x00));
    RunResult run = ListRows("disc.ccd", dir);
    EXPECT_EQ(run.out, ListedThenStopped("disc.ccd", ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 23520) +
                                                         ListingRow(1, "00:00.10", 2352, 23520, 47040) + "\n"));
  }
}

// A track of 75 sectors written track by track, every sector a pack: its
// row holds all 75 and no margin lies behind the last, so the last piece
// ends exactly at the row's end.
TEST(NeroImage, TrackAtOnceTrackOfSeventyFiveSectorsGivesEveryPiece) {
  ScratchDir dir;
  const Bytes stream = MpegStream(75);
  Bytes sectors(10 * 2336, 0x00);
  for (int i = 0; i < 75; ++i) {
    const Bytes raw = RawSector(160 + i, Slice(stream, static_cast<std::size_t>(i) * 2324, 2324));
    sectors = Concat({sectors, Slice(raw, 16, 2336)});
  }
  const std::vector<NeroTaoTrack> tracks{{0, 10 * 2336, 3, 0}, {10 * 2336, 75 * 2336, 3, 10}};
  WriteFile(dir / "tao.nrg",
            NeroImage(sectors, Concat({NeroChunk("ETNF", TaoBody(tracks, 4)), NeroChunk("END!", {})}), NeroFooter::V1));
  RunResult run = RunSorvela({"-cue2mpg", "tao.nrg", "out"}, dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2336, 0, 23360) +
                                    ListingRow(1, "00:02.10", 2336, 23360, 198560) + "\n");
  EXPECT_EQ(ReadFile(dir / "out.mpg"), stream);
}

// ---- Layouts that cannot be used.

constexpr int Small = 2336;
const Bytes TaoData(20 * Small, 0x00);
const Bytes End = NeroChunk("END!", {});

Bytes Tao(const std::vector<NeroTaoTrack>& tracks) { return NeroChunk("ETNF", TaoBody(tracks, 4)); }
const std::vector<NeroTaoTrack> TwoTracks{{0, 10 * Small, 3, 0}, {10 * Small, 10 * Small, 3, 10}};

void WriteNero(const ScratchDir& dir, const Bytes& chunks, const Bytes& data = TaoData) {
  WriteFile(dir / "disc.nrg", NeroImage(data, chunks, NeroFooter::V1));
}

// Two tracks in 20 raw sectors: track 1 from 0 to 8, track 2's pregap
// from 8, its index 1 at 10, the lead-out at 20.
const Bytes DaoData(20 * 2352, 0x00);
const std::vector<NeroCuePoint> TwoCuePoints{{0x00, 0, -150}, {0x01, 0, -150}, {0x01, 1, 0},
                                             {0x02, 0, 8},    {0x02, 1, 10},    {0xAA, 1, 20}};
const std::vector<NeroDaoTrack> TwoDaoTracks{{2352, 6, 0, 0, 8 * 2352}, {2352, 6, 8 * 2352, 10 * 2352, 20 * 2352}};

void WriteDao(const ScratchDir& dir, const std::vector<NeroCuePoint>& points,
              const std::vector<NeroDaoTrack>& tracks = TwoDaoTracks, const Bytes& data = DaoData) {
  const Bytes chunks = Concat({NeroChunk("CUEX", CuexBody(points)), NeroChunk("DAOX", DaoBody(1, tracks, 8)), End});
  WriteFile(dir / "disc.nrg", NeroImage(data, chunks, NeroFooter::V2));
}

const std::vector<DiscTrack> SmallDisc{{0, 0, 8}, {8, 10, 20}};

// disc.ccd of the small disc, with `from` replaced by `to`, over an image of
// `imageBytes`; a .sub of `subBytes` when given.
void WriteCloneCd(const ScratchDir& dir, const std::string& from = "", const std::string& to = "",
                  std::size_t imageBytes = 20 * 2352, std::optional<std::size_t> subBytes = std::nullopt) {
  std::string text = CloneCdTextOf(SmallDisc);
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  WriteText(dir / "disc.ccd", text);
  if (imageBytes > 0) WriteFile(dir / "disc.img", Bytes(imageBytes, 0x00));
  if (subBytes) WriteFile(dir / "disc.sub", Bytes(*subBytes, 0x00));
}

// A pregap that the track list holds and no index 00 cue point marks lies
// just before its track's index 1, as long as the track list makes it.
TEST(NeroImage, DiscAtOncePregapWithoutItsCuePointIsListedAtItsSector) {
  std::vector<NeroCuePoint> withoutIndex0 = TwoCuePoints;
  withoutIndex0.erase(withoutIndex0.begin() + 3);
  ASSERT_EQ(withoutIndex0[3].track, 0x02);
  for (const std::vector<NeroCuePoint>& points : {TwoCuePoints, withoutIndex0}) {
    ScratchDir dir;
    WriteDao(dir, points);
    RunResult run = ListRows("disc.nrg", dir);
    EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 18816) +
                                      ListingRow(1, "00:00.08", 2352, 18816, 23520) +
                                      ListingRow(2, "00:00.10", 2352, 23520, 47040) + "\n")
        << points.size() << " cue points";
    EXPECT_EQ(run.status, 1);
  }
}

struct BrokenLayout {
  const char* name;
  std::function<void(const ScratchDir&)> write;
  std::string problem;  // what the message says after the file's name
};

// NERO with a 32-bit chunk offset, NER5 with a 64-bit one.
Bytes Footer(const char* id, std::uint64_t offset) {
  Bytes footer(id, id + 4);
  AppendBigEndian(footer, offset, std::string_view(id) == "NER5" ? 8 : 4);
  return footer;
}

const std::vector<BrokenLayout> BrokenLayouts{
    {"NeroChunksAtOffsetZero", [](const ScratchDir& d) { WriteFile(d / "disc.nrg", Concat({TaoData, Tao(TwoTracks), End, Footer("NERO", 0)})); },
     "Nero image!  disc.nrg: the footer places the chunks at offset 0, before any sector data"},
    {"NeroChunksBeyondTheFile", [](const ScratchDir& d) { WriteFile(d / "disc.nrg", Concat({TaoData, End, Footer("NERO", 1000000)})); },
     "Nero image!  disc.nrg: the footer places the chunks at offset 1000000, with no room for one before the footer at 46728"},
    // Its low 32 bits would place the chunks right.
    {"NeroChunksBeyondFourGibibytes",
     [](const ScratchDir& d) { WriteFile(d / "disc.nrg", Concat({TaoData, Tao(TwoTracks), End, Footer("NER5", (1ull << 32) + 46720)})); },
     "Nero image!  disc.nrg: the footer places the chunks at offset 4295014016, with no room for one before the footer at 46776"},
    {"NeroChunkPastTheFooter", [](const ScratchDir& d) { WriteNero(d, Concat({Hex("45544e46 000003e8"), Bytes(40, 0), End})); },
     "Nero image!  disc.nrg: the ETNF chunk at offset 46720 runs past the footer"},
    // 40 bytes follow the header: bodies of 41 and 48 bytes run past the footer.
    {"NeroChunkPastTheFooterByOne", [](const ScratchDir& d) { WriteNero(d, Concat({Hex("45544e46 00000029"), Bytes(40, 0)})); },
     "Nero image!  disc.nrg: the ETNF chunk at offset 46720 runs past the footer"},
    {"NeroChunkPastTheFooterByEight", [](const ScratchDir& d) { WriteNero(d, Concat({Hex("45544e46 00000030"), Bytes(40, 0)})); },
     "Nero image!  disc.nrg: the ETNF chunk at offset 46720 runs past the footer"},
    {"NeroChainWithoutEnd", [](const ScratchDir& d) { WriteNero(d, Tao(TwoTracks)); },
     "Nero image!  disc.nrg: the chunk list reaches the footer without its END! chunk"},
    {"NeroEmptyChunksWithoutEnd",
     [](const ScratchDir& d) {
       Bytes chunks;
       for (int i = 0; i < 50; ++i) chunks = Concat({chunks, NeroChunk("FREE", {})});
       WriteNero(d, chunks);
     },
     "Nero image!  disc.nrg: the chunk list reaches the footer without its END! chunk"},
    {"NeroEndWithALength", [](const ScratchDir& d) { WriteNero(d, Concat({Tao(TwoTracks), NeroChunk("END!", {0, 0, 0, 0})})); },
     "Nero image!  disc.nrg: the END! chunk has the length 4, not 0"},
    {"NeroNoTrackList", [](const ScratchDir& d) { WriteNero(d, Concat({NeroChunk("MTYP", {0, 0, 0, 1}), End})); },
     "Nero image!  disc.nrg: no track list (DAOI, DAOX, ETNF or ETN2 chunk)"},
    {"NeroSinfOfEightBytes", [](const ScratchDir& d) { WriteNero(d, Concat({Tao(TwoTracks), NeroChunk("SINF", Bytes(8, 0)), End})); },
     "Nero image!  disc.nrg: the SINF chunk has the length 8, not 4"},
    {"NeroTrackListOfPartEntries", [](const ScratchDir& d) { WriteNero(d, Concat({NeroChunk("ETNF", Bytes(30, 0)), End})); },
     "Nero image!  disc.nrg: the ETNF chunk of 30 bytes does not hold whole 20-byte track entries"},
    {"NeroHundredTracks", [](const ScratchDir& d) { WriteNero(d, Concat({NeroChunk("ETN2", Bytes(100 * 32, 0)), End})); },
     "Nero image!  disc.nrg: the ETN2 chunk lists 100 tracks; a disc holds at most 99"},
    {"NeroSecondSessionOverTheFirst", [](const ScratchDir& d) { WriteNero(d, Concat({Tao(TwoTracks), Tao(TwoTracks), End})); },
     "Nero image!  disc.nrg: track 3 starts at offset 0, inside the track before it, which ends at 46720"},
    {"NeroTrackPastTheData", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 10 * Small, 3, 0}, {10 * Small, 11 * Small, 3, 10}}), End})); },
     "Nero image!  disc.nrg: track 2 runs from offset 23360 past the end of the sector data at 46720"},
    {"NeroOverlappingTracks", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 10 * Small, 3, 0}, {5 * Small, 5 * Small, 3, 5}}), End})); },
     "Nero image!  disc.nrg: track 2 starts at offset 11680, inside the track before it, which ends at 23360"},
    {"NeroTrackOfNoSector", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 0, 3, 0}, {0, 10 * Small, 3, 0}}), End})); },
     "Nero image!  disc.nrg: track 1 holds no sector"},
    {"NeroPartSector", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 5000, 3, 0}, {10 * Small, 10 * Small, 3, 10}}), End})); },
     "Nero image!  disc.nrg: track 1 has 5000 bytes, not a whole number of 2336-byte sectors"},
    {"NeroUnknownMode", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 10 * Small, 9, 0}, {10 * Small, 10 * Small, 3, 10}}), End})); },
     "Nero image!  disc.nrg: track 1 has the unknown mode code 0x09"},
    // A lone track is one row only when it is Mode 1 (mode code 0).
    {"NeroOneMode1TrackOnly", [](const ScratchDir& d) { WriteNero(d, Concat({Tao({{0, 20 * 2048, 0, 0}}), End})); },
     "Nero image!  disc.nrg: one row only: no track follows the first"},
    {"NeroDiscAtOnceWithoutCuePoints",
     [](const ScratchDir& d) { WriteFile(d / "disc.nrg", NeroImage(DaoData, Concat({NeroChunk("DAOX", DaoBody(1, TwoDaoTracks, 8)), End}), NeroFooter::V2)); },
     "Nero image!  disc.nrg: the disc-at-once track list has no cue points (CUES or CUEX chunk)"},
    {"NeroTracksThreeToTwo",
     [](const ScratchDir& d) {
       Bytes daox = DaoBody(1, TwoDaoTracks, 8);
       daox[20] = 3;
       WriteFile(d / "disc.nrg", NeroImage(DaoData, Concat({NeroChunk("CUEX", CuexBody(TwoCuePoints)), NeroChunk("DAOX", daox), End}), NeroFooter::V2));
     },
     "Nero image!  disc.nrg: the DAOX chunk names the tracks 3 to 2"},
    {"NeroSizeAgainstMode", [](const ScratchDir& d) { WriteDao(d, TwoCuePoints, {{2352, 3, 0, 0, 8 * 2352}, TwoDaoTracks[1]}); },
     "Nero image!  disc.nrg: track 1 has 2352-byte sectors, which its mode code 0x03 does not have"},
    {"NeroOffsetsOutOfOrder", [](const ScratchDir& d) { WriteDao(d, TwoCuePoints, {TwoDaoTracks[0], {2352, 6, 10 * 2352, 8 * 2352, 20 * 2352}}); },
     "Nero image!  disc.nrg: track 2 has its offsets out of order: index 0 at 23520, index 1 at 18816, end at 47040"},
    {"NeroEndBeforeIndexOne", [](const ScratchDir& d) { WriteDao(d, TwoCuePoints, {TwoDaoTracks[0], {2352, 6, 8 * 2352, 10 * 2352, 9 * 2352}}); },
     "Nero image!  disc.nrg: track 2 has its offsets out of order: index 0 at 18816, index 1 at 23520, end at 21168"},
    {"NeroCuePointsOutOfOrder", [](const ScratchDir& d) { WriteDao(d, {{0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {2, 0, 11}, {2, 1, 10}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: the cue points are out of order: sector 10 follows sector 11"},
    {"NeroCuePointNotBcd", [](const ScratchDir& d) { WriteDao(d, {{0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {0x1A, 1, 10}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: a cue point holds the byte 0x1a, which is not a BCD number"},
    {"NeroCuePointOfAnotherTrack", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 1, 10}, {3, 1, 15}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: the cue points name track 3, which the track list does not hold"},
    {"NeroCuePointTwice", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {0x12, 1, 5}, {0x12, 1, 10}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: the cue points give track 12 index 01 twice"},
    {"NeroLeadOutPastTheLastSector", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 1, 10}, {0xAA, 1, 449850}}); },
     "Nero image!  disc.nrg: a cue point lies at sector 449850, outside the disc"},
    // 50 tracks of two sectors, each after the first with a pregap of one: 99 rows.
    {"NeroMoreRowsThanTheTable",
     [](const ScratchDir& d) {
       std::vector<NeroCuePoint> points;
       std::vector<NeroDaoTrack> tracks;
       for (int t = 0; t < 50; ++t) {
         const int index1 = 2 * t + (t > 0 ? 1 : 0);
         points.push_back({static_cast<std::uint8_t>((t + 1) / 10 * 16 + (t + 1) % 10), 1, index1});
         tracks.push_back({2352, 6, 2 * t * 2352ull, index1 * 2352ull, (2 * t + 2) * 2352ull});
       }
       points.push_back({0xAA, 1, 100});
       WriteDao(d, points, tracks, Bytes(100 * 2352, 0x00));
     },
     "Nero image!  disc.nrg: more than 98 rows (tracks and pregaps)"},
    // Entry points (index 02 on) lie inside their track, after index 01 and
    // the one before.
    {"NeroEntryPointAtIndexOne", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 0, 8}, {2, 1, 10}, {2, 2, 10}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: track 2 index 02 lies at sector 10, not after index 01 at 10 and before the track's end at 20"},
    {"NeroEntryPointAtTheTracksEnd", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 0, 8}, {2, 1, 10}, {2, 2, 20}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: track 2 index 02 lies at sector 20, not after index 01 at 10 and before the track's end at 20"},
    {"NeroEntryPointTwice", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 0, 8}, {2, 1, 10}, {2, 2, 12}, {2, 2, 14}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: track 2 gives index 02 after index 02"},
    {"NeroEntryPointOfAnotherTrack", [](const ScratchDir& d) { WriteDao(d, {{1, 1, 0}, {2, 1, 10}, {3, 2, 15}, {0xAA, 1, 20}}); },
     "Nero image!  disc.nrg: the cue points name track 3, which the track list does not hold"},
    {"CloneCdEntryPointAtIndexOne", [](const ScratchDir& d) { WriteCloneCd(d, "INDEX 1=10\r\n", "INDEX 1=10\r\nINDEX 2=10\r\n"); },
     "CloneCD image!  disc.ccd: [TRACK 2] INDEX 1=10 is not before [TRACK 2] INDEX 2=10"},
    {"CloneCdEntryPointInTheNextTrack", [](const ScratchDir& d) { WriteCloneCd(d, "INDEX 1=0\r\n", "INDEX 1=0\r\nINDEX 2=9\r\n"); },
     "CloneCD image!  disc.ccd: [TRACK 1] INDEX 2=9 is not before [TRACK 2] INDEX 0=8"},
    {"CloneCdEntryPointAtTheLeadOut", [](const ScratchDir& d) { WriteCloneCd(d, "INDEX 1=10\r\n", "INDEX 1=10\r\nINDEX 3=20\r\n"); },
     "CloneCD image!  disc.ccd: [TRACK 2] INDEX 3=20 is not before the lead-out at sector 20"},
    {"CloneCdEntryCount", [](const ScratchDir& d) { WriteCloneCd(d, "TocEntries=5", "TocEntries=6"); },
     "CloneCD image!  disc.ccd: TocEntries=6, but the file holds 5 [Entry] sections"},
    {"CloneCdNoLeadOut", [](const ScratchDir& d) { WriteCloneCd(d, "Point=0xa2", "Point=0xb0"); },
     "CloneCD image!  disc.ccd: no [Entry] holds the lead-out (Point=0xa2)"},
    {"CloneCdPointTwice", [](const ScratchDir& d) { WriteCloneCd(d, "Point=0x02", "Point=0x01"); },
     "CloneCD image!  disc.ccd: two [Entry] sections have the Point 0x01"},
    {"CloneCdNegativePlba", [](const ScratchDir& d) { WriteCloneCd(d, "PLBA=10", "PLBA=-10"); },
     "CloneCD image!  disc.ccd: [Entry 4] has the negative PLBA=-10"},
    {"CloneCdDecreasingPlba", [](const ScratchDir& d) { WriteCloneCd(d, "PLBA=10", "PLBA=0"); },
     "CloneCD image!  disc.ccd: track 2 starts at sector 0, not between the track before (0) and the lead-out (20)"},
    {"CloneCdLeadOutPastTheImage", [](const ScratchDir& d) { WriteCloneCd(d, "PLBA=20", "PLBA=30"); },
     "CloneCD image!  disc.ccd: the lead-out at sector 30 lies past the end of disc.img, 20 sectors"},
    {"CloneCdPartSectorImage", [](const ScratchDir& d) { WriteCloneCd(d, "", "", 20 * 2352 + 1); },
     "CloneCD image!  disc.ccd: disc.img holds 47041 bytes, not a whole number of 2352-byte sectors"},
    {"CloneCdShortSubchannels", [](const ScratchDir& d) { WriteCloneCd(d, "", "", 20 * 2352, 100); },
     "CloneCD image!  disc.ccd: disc.sub holds 100 bytes, less than 96 for each of the 20 sectors"},
    {"CloneCdScrambled", [](const ScratchDir& d) { WriteCloneCd(d, "DataTracksScrambled=0", "DataTracksScrambled=1"); },
     "CloneCD image!  disc.ccd: DataTracksScrambled=1: scrambled sectors are not read"},
    {"CloneCdTwoSessions", [](const ScratchDir& d) { WriteCloneCd(d, "Sessions=1", "Sessions=2"); },
     "CloneCD image!  disc.ccd: Sessions=2: images of more than one session are not read"},
    {"CloneCdTrackWithoutItsPoint", [](const ScratchDir& d) { WriteCloneCd(d, "[TRACK 1]", "[TRACK 4]\r\nINDEX 1=15\r\n[TRACK 1]"); },
     "CloneCD image!  disc.ccd: [TRACK 4] has no [Entry] with its Point"},
    {"CloneCdPregapBeforeTheTrackBefore", [](const ScratchDir& d) { WriteCloneCd(d, "INDEX 0=8", "INDEX 0=0"); },
     "CloneCD image!  disc.ccd: [TRACK 2] INDEX 0=0 is not after the start of the track before (0) and at or before INDEX 1=10"},
    {"CloneCdNotANumber", [](const ScratchDir& d) { WriteCloneCd(d, "PLBA=10", "PLBA=ten"); },
     "CloneCD image!  disc.ccd: in [Entry 4], PLBA=ten is not a number"},
};

class BrokenDiscImage : public testing::TestWithParam<BrokenLayout> {};

TEST_P(BrokenDiscImage, IsRefusedNamingTheFileBeforeAnyOutput) {
  const BrokenLayout& layout = GetParam();
  ScratchDir dir;
  layout.write(dir);
  ExpectRefusedBeforeAnyOutput(dir, FileExists(dir / "disc.nrg") ? "disc.nrg" : "disc.ccd", layout.problem);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrokenDiscImage, testing::ValuesIn(BrokenLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CloneCdImage, MissingImageIsReportedUnderItsName) {
  ScratchDir dir;
  WriteCloneCd(dir, "", "", 0);
  RunResult run = RunSorvela({"-cue2mpg", "disc.ccd", "out"}, dir.path());
  EXPECT_EQ(run.out, Opening("disc.ccd") +
                         "disc.img could not be opened or accessed.\n"
                         "A CloneCD image is read from the .img file beside its .ccd file.\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"disc.ccd"});
}

}  // namespace
