// Alcohol and DiscJuggler images, sessions, sectors stored with their
// subchannel data, and the first track's hidden pregap: the sample disc in
// each layout gives the sheet's MPEG files, the images other tools wrote
// list their tracks, and broken layouts are refused before any output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "tests/support/disc_images.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const Bytes Bin = ReadFile(Sample + "/sample.bin");  // 1345 sectors
const Bytes Pal = ReadFile(Sample + "/pal.mpg");
const Bytes Ntsc = ReadFile(Sample + "/ntsc.mpg");
const std::vector<DiscTrack> SampleTracks{{0, 0, 300}, {300, 450, 747}, {747, 897, 1345}};
const std::vector<Movie> SampleMovies{{"out02.mpg", &Pal}, {"out04.mpg", &Ntsc}};

// The five rows of the sample disc when its sectors take `stride` bytes in
// the file from byte `first` on, each row up to its track's end.
std::string SampleListing(int size, long stride, long first) {
  const auto at = [&](long sector) { return first + sector * stride; };
  return ListingHeading + ListingRow(0, "00:00.00", size, at(0), at(300)) +
         ListingRow(1, "00:04.00", size, at(300), at(450)) + ListingRow(2, "00:06.00", size, at(450), at(747)) +
         ListingRow(3, "00:09.72", size, at(747), at(897)) + ListingRow(4, "00:11.72", size, at(897), at(1345)) + "\n";
}

void WriteAlcohol(const ScratchDir& dir, std::uint16_t stride) {
  WriteFile(dir / "disc.mds", AlcoholDescriptor({AlcoholSessionOf(SampleTracks, stride)}));
  WriteFile(dir / "disc.mdf", stride == 2448 ? WithSubchannel(Bin) : Bin);
}

struct SampleLayout {
  const char* name;
  std::function<void(const ScratchDir&)> write;
  const char* input;
  std::string listing;
};

const std::vector<SampleLayout> SampleLayouts{
    {"Alcohol2352", [](const ScratchDir& d) { WriteAlcohol(d, 2352); }, "disc.mds", SampleListing(2352, 2352, 0)},
    // The subchannel data behind each sector counts in the offsets only.
    {"Alcohol2448", [](const ScratchDir& d) { WriteAlcohol(d, 2448); }, "disc.mds", SampleListing(2352, 2448, 0)},
    // The image stores the first pregap, before sector 0, where no row is.
    {"DiscJuggler2352", [](const ScratchDir& d) { WriteFile(d / "disc.cdi", DiscJugglerImageOf(Bin, SampleTracks, 2)); },
     "disc.cdi", SampleListing(2352, 2352, 150 * 2352)},
    {"DiscJuggler2336", [](const ScratchDir& d) { WriteFile(d / "disc.cdi", DiscJugglerImageOf(Bin, SampleTracks, 1)); },
     "disc.cdi", SampleListing(2336, 2336, 150 * 2336)},
    {"DiscJuggler2368", [](const ScratchDir& d) { WriteFile(d / "disc.cdi", DiscJugglerImageOf(Bin, SampleTracks, 3)); },
     "disc.cdi", SampleListing(2352, 2368, 150 * 2368)},
};

class SampleDiscInMoreImages : public testing::TestWithParam<SampleLayout> {};

TEST_P(SampleDiscInMoreImages, Cue2MpgFixGivesTheSheetsMovies) {
  const SampleLayout& layout = GetParam();
  ScratchDir dir;
  layout.write(dir);
  ExpectMoviesUnderFix(dir, layout.input, layout.listing, SampleMovies);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SampleDiscInMoreImages, testing::ValuesIn(SampleLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole sectors leave their subchannel data behind: cue2raw and cue2dat
// write from the 2448-byte image (and from a DiscJuggler image of 2368-byte
// strides) exactly what they write from the 2352-byte one.
TEST(SubchannelSectors, WholeSectorOutputsEqualThoseOfTheRawImage) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "raw");
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_directories(dir / "q");
  WriteAlcohol(dir, 2352);
  WriteFile(dir / "sub.mds", AlcoholDescriptor({AlcoholSessionOf(SampleTracks, 2448)}));
  WriteFile(dir / "sub.mdf", WithSubchannel(Bin));
  // Read mode 3: 16 bytes of Q subchannel behind each raw sector.
  WriteFile(dir / "q.cdi", DiscJugglerImageOf(Bin, SampleTracks, 3));
  for (const char* option : {"-cue2raw", "-cue2dat"}) {
    for (const auto& [input, folder] : {std::pair{"disc.mds", "raw"}, {"sub.mds", "sub"}, {"q.cdi", "q"}})
      ASSERT_EQ(RunSorvela({option, input, std::string(folder) + "/out"}, dir.path()).status, 0) << option << input;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "raw")) {
      const Bytes expected = ReadFile(entry.path());
      EXPECT_EQ(ReadFile(dir / "sub" / entry.path().filename()), expected) << entry.path();
      EXPECT_EQ(ReadFile(dir / "q" / entry.path().filename()), expected) << entry.path();
    }
  }
  EXPECT_EQ(ReadFile(dir / "sub/out02.raw"), Slice(Bin, 450 * 2352, 297 * 2352));
  const Bytes dat = ReadFile(dir / "sub/out04.dat");
  EXPECT_EQ(dat, Concat({DatHeaderFor(dat.size()), Slice(Bin, 897 * 2352, 448 * 2352)}));
}

// A forced read size takes the bytes as they lie, subchannel data and all.
TEST(SubchannelSectors, ForcedReadSizeKeepsTheStoredBytes) {
  ScratchDir dir;
  WriteAlcohol(dir, 2448);
  ASSERT_EQ(RunSorvela({"-cue2raw", "-r2448", "-track2", "disc.mds", "row"}, dir.path()).status, 0);
  EXPECT_EQ(ReadFile(dir / "row.raw"), Slice(WithSubchannel(Bin), 450 * 2448, 297 * 2448));
}

// Sectors stored without their sync and header get them back in a DAT file
// with their address on the disc, whatever the image holds before them: the
// DAT files of 2336-byte images equal those of the 2352-byte ones.
TEST(HeaderlessSectors, DatFilesCarryTheDiscAddressOfEachSector) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "raw");
  std::filesystem::create_directories(dir / "cdi");
  std::filesystem::create_directories(dir / "tao");
  WriteAlcohol(dir, 2352);
  WriteFile(dir / "disc.cdi", DiscJugglerImageOf(Bin, SampleTracks, 1));
  WriteFile(dir / "tao.nrg", NeroTaoImageOf(Bin, SampleTracks));
  for (const auto& [input, folder] : {std::pair{"disc.mds", "raw"}, {"disc.cdi", "cdi"}, {"tao.nrg", "tao"}})
    ASSERT_EQ(RunSorvela({"-cue2dat", input, std::string(folder) + "/out"}, dir.path()).status, 0) << input;
  for (const char* name : {"out01.dat", "out02.dat", "out03.dat", "out04.dat"})
    EXPECT_EQ(ReadFile(dir / ("cdi/" + std::string(name))), ReadFile(dir / ("raw/" + std::string(name)))) << name;
  // Track by track, no pregap is stored: the movies are rows 1 and 2.
  EXPECT_EQ(ReadFile(dir / "tao/out01.dat"), ReadFile(dir / "raw/out02.dat"));
  EXPECT_EQ(ReadFile(dir / "tao/out02.dat"), ReadFile(dir / "raw/out04.dat"));
}

// Runs -track9 on `input`, which lists the rows and stops: no such row.
RunResult ListRows(const std::string& input, const std::string& directory) {
  return RunSorvela({"-cue2mpg", "-track9", input, "out"}, directory);
}

// The images other tools wrote, beside the source tree; skipped without them.
const std::string Samples = SORVELA_SHARED_SAMPLES;

struct WrittenImage {
  const char* path;  // in Samples
  std::string listing;
};

const std::vector<WrittenImage> WrittenImages{
    {"mds4dc-made/ad.mds", ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 0, 710304) + " SESSION 2\n" +
                               ListingRow(1, "02:36.02", 2352, 710304, 1472352) + "\n"},
    {"mds4dc-made/dd.mds", ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 0, 762048) + " SESSION 2\n" +
                               ListingRow(1, "02:36.24", 2352, 762048, 1472352) + "\n"},
    {"cdi4dc-made/ad.cdi", ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 352800, 1063104) +
                               " SESSION 2\n" + ListingRow(1, "02:34.02", 2336, 1063104, 1413504) +
                               ListingRow(2, "02:36.02", 2336, 1413504, 2170368) + "\n"},
    {"cdi4dc-made/dd.cdi", ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2336, 350400, 1107264) +
                               " SESSION 2\n" + ListingRow(1, "02:34.24", 2336, 1107264, 1457664) +
                               ListingRow(2, "02:36.24", 2336, 1457664, 2163136) + "\n"},
};

class ImageWrittenByAnotherTool : public testing::TestWithParam<WrittenImage> {};

TEST_P(ImageWrittenByAnotherTool, ListsTheTracksItHolds) {
  const std::string path = Samples + "/" + GetParam().path;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
  ScratchDir dir;
  RunResult run = ListRows(path, dir.path());
  EXPECT_EQ(ListingOf(run.out), GetParam().listing);
  EXPECT_TRUE(run.out.ends_with("\xFE Track 9 does not exist.\n\n")) << run.out;
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Samples, ImageWrittenByAnotherTool, testing::ValuesIn(WrittenImages), [](const auto& info) {
  std::string name = info.param.path;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// DAEMON Tools descriptors are told apart and refused with what to do.
TEST(AlcoholImage, DaemonToolsDescriptorsAreRefusedWithWhatToDo) {
  const std::string advice = " is not read; save the image as MDS version 1 or as CUE/BIN.\n\n";
  for (const auto& [name, problem] :
       {std::pair<std::string, std::string>{"test.mds", "a DAEMON Tools MDS version 2.1 descriptor, encrypted and compressed,"},
        {"test_compress.mds", "a DAEMON Tools MDS version 2.1 descriptor, encrypted and compressed,"},
        {"test.mdx", "a DAEMON Tools MDX image, whose descriptor is encrypted and compressed,"}}) {
    const std::string path = Samples + "/mdsx-testdata/" + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
    ScratchDir dir;
    RunResult run = RunSorvela({"-cue2mpg", path, "out"}, dir.path());
    EXPECT_TRUE(run.out.ends_with("Error in Alcohol image!  " + path + ": " + problem + advice)) << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(FilesIn(dir).empty());
  }
}

// A second session lies behind the first one's lead-out, the next lead-in
// and its first pregap; the listing names the session of each row.
TEST(Sessions, NeroTrackAtOnceSessionsFollowEachOtherOnTheDisc) {
  ScratchDir dir;
  const Bytes session1 = NeroChunk("ETNF", TaoBody({{0, 10 * 2336, 3, 0}, {10 * 2336, 10 * 2336, 3, 10}}, 4));
  const Bytes session2 = NeroChunk("ETNF", TaoBody({{20 * 2336, 5 * 2336, 3, 20}}, 4));
  WriteFile(dir / "disc.nrg",
            NeroImage(Bytes(25 * 2336, 0x00), Concat({session1, session2, NeroChunk("END!", {})}), NeroFooter::V1));
  RunResult run = ListRows("disc.nrg", dir.path());
  // Session 1 ends at sector 170; session 2's track follows its lead-out,
  // the next lead-in and a pregap: 170 + 6750 + 4500 + 150.
  EXPECT_EQ(ListingOf(run.out), ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2336, 0, 23360) +
                                    ListingRow(1, "00:02.10", 2336, 23360, 46720) + " SESSION 2\n" +
                                    ListingRow(2, "02:34.20", 2336, 46720, 58400) + "\n");
  EXPECT_EQ(run.status, 1);
}

// A disc-at-once image repeats the cue chunk and the track list for each
// session; the first track's pregap, stored before sector 0, has no row.
TEST(Sessions, NeroDiscAtOnceSessionsEachHaveTheirCuePoints) {
  ScratchDir dir;
  const Bytes session1 = Concat({NeroChunk("CUEX", CuexBody({{0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {0xAA, 1, 10}})),
                                 NeroChunk("DAOX", DaoBody(1, {{2352, 6, 0, 150 * 2352, 160 * 2352}}, 8))});
  const Bytes session2 = Concat({NeroChunk("CUEX", CuexBody({{2, 0, 11400}, {2, 1, 11410}, {0xAA, 1, 11420}})),
                                 NeroChunk("DAOX", DaoBody(2, {{2352, 6, 160 * 2352, 170 * 2352, 180 * 2352}}, 8))});
  WriteFile(dir / "disc.nrg", NeroImage(Bytes(180 * 2352, 0x00), Concat({session1, session2, NeroChunk("END!", {})}),
                                        NeroFooter::V2));
  RunResult run = ListRows("disc.nrg", dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 352800, 376320) +
                                    " SESSION 2\n" + ListingRow(1, "02:32.00", 2352, 376320, 399840) +
                                    ListingRow(2, "02:32.10", 2352, 399840, 423360) + "\n");
  EXPECT_EQ(run.status, 1);
}

// Versions 2.0 and 3.0 give the descriptor's offset; 2.0 lacks a few fields.
TEST(DiscJugglerImage, EveryVersionListsTheSameRows) {
  const std::vector<DiscJugglerTrack> tracks{{0, 0, 150, 8, 2, 2}, {0, 10, 2, 10, 2, 2}};
  const Bytes data(170 * 2352, 0x00);
  for (DiscJugglerVersion version : {DiscJugglerVersion::V2, DiscJugglerVersion::V3, DiscJugglerVersion::V35}) {
    ScratchDir dir;
    WriteFile(dir / "disc.cdi", Concat({data, DiscJugglerTail(tracks, data.size(), version)}));
    RunResult run = ListRows("disc.cdi", dir.path());
    EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 371616) +
                                      ListingRow(1, "00:00.08", 2352, 371616, 376320) +
                                      ListingRow(2, "00:00.10", 2352, 376320, 399840) + "\n")
        << static_cast<int>(version);
  }
}

// The second session's track lies behind the first one's lead-out, the
// next lead-in and its pregap, each session's tracks numbered from 0.
TEST(Sessions, DiscJugglerSessionsAreListed) {
  ScratchDir dir;
  const Bytes data(318 * 2352, 0x00);
  WriteFile(dir / "disc.cdi", Concat({data, DiscJugglerTail({{0, 0, 150, 8, 2, 2}, {1, 11408, 150, 10, 2, 2}}, data.size())}));
  RunResult run = ListRows("disc.cdi", dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 352800, 371616) +
                                    " SESSION 2\n" + ListingRow(1, "02:30.08", 2352, 371616, 724416) +
                                    ListingRow(2, "02:32.08", 2352, 724416, 747936) + "\n");
  EXPECT_EQ(run.status, 1);
}

// Nero tracks of 2048-byte sectors, and of 2448 with the subchannel behind.
// The 2048-byte track converts as a sheet's MODE1/2048 track among others
// does: whole sectors into a raw file, and no MPEG sector to cut under
// cue2mpg.
TEST(NeroImage, UserDataAndSubchannelSectorsAreRead) {
  ScratchDir dir;
  const Bytes raw = Concat({EmptyRawSector(10), Bytes(96, 0x01), EmptyRawSector(11), Bytes(96, 0x02)});
  Bytes userData(10 * 2048);
  for (std::size_t i = 0; i < userData.size(); ++i) userData[i] = static_cast<std::uint8_t>(i % 253);
  const std::vector<NeroTaoTrack> tracks{{0, 10 * 2048, 0, 0}, {10 * 2048, 2 * 2448, 0x11, 160}};
  WriteFile(dir / "disc.nrg", NeroImage(Concat({userData, raw}),
                                        Concat({NeroChunk("ETNF", TaoBody(tracks, 4)), NeroChunk("END!", {})}),
                                        NeroFooter::V1));
  ASSERT_EQ(RunSorvela({"-cue2raw", "-track0", "disc.nrg", "data"}, dir.path()).status, 0);
  EXPECT_EQ(ReadFile(dir / "data.raw"), userData);
  RunResult mpeg = RunSorvela({"-cue2mpg", "-track0", "disc.nrg", "data"}, dir.path());
  EXPECT_TRUE(mpeg.out.ends_with("\nWrite sector size 2324 is out of range: 1 to 2048 bytes, the size of one block read.\n"))
      << mpeg.out;
  EXPECT_EQ(mpeg.status, 1);
  RunResult run = RunSorvela({"-cue2raw", "-track1", "disc.nrg", "track"}, dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2048, 0, 20480) +
                                    ListingRow(1, "00:02.10", 2352, 20480, 25376) + "\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "track.raw"), Concat({EmptyRawSector(10), EmptyRawSector(11)}));
}

// ---- The first track's hidden pregap: index 1 at sector 150 and the
// image holding the disc from sector 0 (or before): sectors 0 to 149 are
// row 0, as on a sheet of the disc.

// A layout of a small disc, written into the test's folder, and the rows it lists.
struct ListedLayout {
  const char* name;
  std::function<void(const ScratchDir&)> write;
  const char* input;
  std::string listing;
};

const Bytes Disc20(200 * 2352, 0x00);  // sectors 0 to 199

const std::vector<ListedLayout> HiddenPregaps{
    // The lead-in pregap is stored too: only its part from sector 0 is a row.
    {"NeroDiscAtOnce",
     [](const ScratchDir& d) {
       const Bytes daox = DaoBody(1, {{2352, 0x07, 0, 300 * 2352, 320 * 2352}, {2352, 0x07, 320 * 2352, 330 * 2352, 350 * 2352}}, 8, 0x00);
       const Bytes cuex = CuexBody({{0, 0, -150}, {1, 0, -150}, {1, 1, 150}, {2, 0, 170}, {2, 1, 180}, {0xAA, 1, 200}});
       WriteFile(d / "disc.nrg", NeroImage(Bytes(350 * 2352, 0x00),
                                           Concat({NeroChunk("CUEX", cuex), NeroChunk("DAOX", daox), NeroChunk("END!", {})}),
                                           NeroFooter::V2));
     },
     "disc.nrg",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 705600) + ListingRow(1, "00:02.00", 2352, 705600, 752640) +
         ListingRow(2, "00:02.20", 2352, 752640, 776160) + ListingRow(3, "00:02.30", 2352, 776160, 823200) + "\n"},
    {"CloneCd",
     [](const ScratchDir& d) {
       std::string text = CloneCdTextOf({{150, 150, 170}, {170, 180, 200}});
       WriteText(d / "disc.ccd", text);
       WriteFile(d / "disc.img", Disc20);
     },
     "disc.ccd",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 352800) + ListingRow(1, "00:02.00", 2352, 352800, 399840) +
         ListingRow(2, "00:02.20", 2352, 399840, 423360) + ListingRow(3, "00:02.30", 2352, 423360, 470400) + "\n"},
    // A pregap of 300 sectors, the first 150 of them before sector 0.
    {"DiscJuggler",
     [](const ScratchDir& d) {
       const Bytes data(350 * 2352, 0x00);
       WriteFile(d / "disc.cdi", Concat({data, DiscJugglerTail({{0, 150, 300, 20, 0, 2}, {0, 180, 10, 20, 0, 2}}, data.size())}));
     },
     "disc.cdi",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 705600) + ListingRow(1, "00:02.00", 2352, 705600, 752640) +
         ListingRow(2, "00:02.20", 2352, 752640, 776160) + ListingRow(3, "00:02.30", 2352, 776160, 823200) + "\n"},
    // The data file holds the disc from sector 0: the 150 sectors before
    // track 1's index 1 are its stored pregap.
    {"Alcohol",
     [](const ScratchDir& d) {
       WriteFile(d / "disc.mds", AlcoholDescriptor({{-150, 200, {{1, 150, 150 * 2352, 150, 20, 2352}, {2, 180, 180 * 2352, 10, 20, 2352}}}}));
       WriteFile(d / "disc.mdf", Disc20);
     },
     "disc.mds",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 352800) + ListingRow(1, "00:02.00", 2352, 352800, 399840) +
         ListingRow(2, "00:02.20", 2352, 399840, 423360) + ListingRow(3, "00:02.30", 2352, 423360, 470400) + "\n"},
};

// ---- The disc's last sector, 449849 (its address 99:59:74 counts the
// two seconds before sector 0), holds a row of one sector.

const std::vector<ListedLayout> LastSectorRows{
    {"Alcohol",
     [](const ScratchDir& d) {
       WriteFile(d / "disc.mds", AlcoholDescriptor({{-150, 449850, {{1, 0, 0, 150, 8, 2352}, {2, 449849, 8 * 2352, 0, 1, 2352}}}}));
       WriteFile(d / "disc.mdf", Bytes(9 * 2352, 0x00));
     },
     "disc.mds",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 18816) + ListingRow(1, "99:57.74", 2352, 18816, 21168) + "\n"},
    {"DiscJuggler",
     [](const ScratchDir& d) {
       const Bytes data(161 * 2352, 0x00);
       WriteFile(d / "disc.cdi", Concat({data, DiscJugglerTail({{0, 0, 150, 8, 2, 2}, {0, 449849, 2, 1, 2, 2}}, data.size())}));
     },
     "disc.cdi",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 352800, 371616) + ListingRow(1, "99:57.72", 2352, 371616, 376320) +
         ListingRow(2, "99:57.74", 2352, 376320, 378672) + "\n"},
    // The image holds the disc from sector 0: a sparse file of 449850
    // sectors. Its rows run up to the next, as a sheet's do.
    {"CloneCd",
     [](const ScratchDir& d) {
       WriteText(d / "disc.ccd", CloneCdTextOf({{0, 0, 449849}, {449849, 449849, 449850}}));
       WriteFile(d / "disc.img", {});
       std::filesystem::resize_file(d / "disc.img", 449850ull * 2352);
     },
     "disc.ccd",
     ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 1058044848) +
         ListingRow(1, "99:57.74", 2352, 1058044848, 1058047200) + "\n"},
};

class ListedImage : public testing::TestWithParam<ListedLayout> {};

TEST_P(ListedImage, ListsItsRows) {
  ScratchDir dir;
  GetParam().write(dir);
  RunResult run = ListRows(GetParam().input, dir.path());
  EXPECT_EQ(ListingOf(run.out), GetParam().listing) << run.out;
  EXPECT_TRUE(run.out.ends_with("\xFE Track 9 does not exist.\n\n")) << run.out;
  EXPECT_EQ(run.status, 1);
}

const auto LayoutName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(FirstTrackHiddenPregap, ListedImage, testing::ValuesIn(HiddenPregaps), LayoutName);
INSTANTIATE_TEST_SUITE_P(RowOnTheDiscsLastSector, ListedImage, testing::ValuesIn(LastSectorRows), LayoutName);

// The layout of libcdio's p1.nrg: the default cue2raw writes rows 1 to 3,
// the first track, the second's pregap and the second track.
TEST(FirstTrackHiddenPregap, AudioDiscAtOnceImageWritesItsFirstTrack) {
  ScratchDir dir;
  const Bytes daox = DaoBody(1, {{2352, 0x07, 0, 705600, 882000}, {2352, 0x07, 882000, 1058400, 1063104}}, 8, 0x00);
  const Bytes cuex = CuexBody({{0, 0, -150}, {1, 0, -150}, {1, 1, 150}, {2, 0, 225}, {2, 1, 300}, {0xAA, 1, 302}});
  Bytes sectors(1063104, 0x00);
  for (std::size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<std::uint8_t>(i / 2352);
  WriteFile(dir / "p1.nrg", NeroImage(sectors, Concat({NeroChunk("CUEX", cuex), NeroChunk("DAOX", daox),
                                                       NeroChunk("END!", {})}), NeroFooter::V2));
  RunResult run = RunSorvela({"-cue2raw", "p1.nrg", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"out01.raw", "out02.raw", "out03.raw", "p1.nrg"}));
  EXPECT_EQ(ReadFile(dir / "out01.raw"), Slice(sectors, 705600, 176400));
  EXPECT_EQ(ReadFile(dir / "out02.raw"), Slice(sectors, 882000, 176400));
  EXPECT_EQ(ReadFile(dir / "out03.raw"), Slice(sectors, 1058400, 4704));
  EXPECT_EQ(ReadFile(dir / "out01.raw").size() + ReadFile(dir / "out02.raw").size() + ReadFile(dir / "out03.raw").size(),
            357504u);
}

// ---- Layouts that cannot be used.

// Two tracks in 20 sectors: track 1 from 0 to 8, track 2 from 10 (its
// pregap from 8) to 20.
const AlcoholSession SmallSession{-150, 20, {{1, 0, 0, 150, 8, 2352}, {2, 10, 10 * 2352, 2, 10, 2352}}};

// disc.mds of `sessions` with the descriptor bytes at `at` set to `bytes`,
// over a data file of 20 sectors.
void WriteBrokenAlcohol(const ScratchDir& dir, const std::vector<AlcoholSession>& sessions, std::size_t at = 0,
                        const Bytes& bytes = {}) {
  Bytes descriptor = AlcoholDescriptor(sessions);
  if (at + bytes.size() > descriptor.size()) descriptor.resize(at + bytes.size(), 0x00);
  std::copy(bytes.begin(), bytes.end(), descriptor.begin() + static_cast<std::ptrdiff_t>(at));
  WriteFile(dir / "disc.mds", descriptor);
  WriteFile(dir / "disc.mdf", Bytes(20 * 2352, 0x00));
}

void WriteBrokenAlcohol(const ScratchDir& dir, std::size_t at, const Bytes& bytes) {
  WriteBrokenAlcohol(dir, {SmallSession}, at, bytes);
}

AlcoholSession SmallSessionWith(const std::function<void(AlcoholSession&)>& change) {
  AlcoholSession session = SmallSession;
  change(session);
  return session;
}

// Places in the descriptor of SmallSession: the session record, track 1's
// entry (after three lead-in entries), its extra record.
constexpr std::size_t SessionRecord = 0x58, Track1Entry = 0x70 + 3 * 80, Track1Extra = 0x70 + 5 * 80;

const std::vector<DiscJugglerTrack> SmallCdi{{0, 0, 150, 8, 2, 2}, {0, 10, 2, 10, 2, 2}};
const Bytes CdiData(170 * 2352, 0x00);

void WriteBrokenCdi(const ScratchDir& dir, const std::vector<DiscJugglerTrack>& tracks = SmallCdi,
                    const std::function<void(Bytes&)>& change = {}, const Bytes& data = CdiData) {
  Bytes image = Concat({data, DiscJugglerTail(tracks, data.size())});
  if (change) change(image);
  WriteFile(dir / "disc.cdi", image);
}

// The descriptor of SmallCdi begins at CdiData's end with the session and
// the track count; then two track entries of 244 bytes, the session's 13
// closing bytes, the empty closing session and the disc entry.
constexpr std::size_t CdiTrack1 = 170 * 2352 + 4;
constexpr std::size_t CdiClosingSession = CdiTrack1 + 2 * 244 + 13;
constexpr std::size_t CdiDiscEntry = CdiClosingSession + 2;

void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct BrokenImage {
  const char* name;
  std::function<void(const ScratchDir&)> write;
  std::string problem;  // what the message says after "Error in "
};

const std::vector<BrokenImage> BrokenImages{
    {"AlcoholVersionZero", [](const ScratchDir& d) { WriteBrokenAlcohol(d, 0x10, {0, 5}); },
     "Alcohol image!  disc.mds: the descriptor version 0.5 is not read"},
    {"AlcoholShortHeader", [](const ScratchDir& d) { WriteFile(d / "disc.mds", Slice(AlcoholDescriptor({SmallSession}), 0, 60)); },
     "Alcohol image!  disc.mds: the header at offset 0 runs past the end of the descriptor, 60 bytes"},
    {"AlcoholDvd", [](const ScratchDir& d) { WriteBrokenAlcohol(d, 0x12, {0x10}); },
     "Alcohol image!  disc.mds: a DVD image (medium type 0x10); only CD images are read"},
    {"AlcoholNoSession", [](const ScratchDir& d) { WriteBrokenAlcohol(d, 0x14, {0, 0}); },
     "Alcohol image!  disc.mds: 0 sessions; a disc holds 1 to 99"},
    {"AlcoholSessionTablePastTheEnd", [](const ScratchDir& d) { WriteBrokenAlcohol(d, 0x50, {0xF0, 0xFF, 0, 0}); },
     "Alcohol image!  disc.mds: the session record at offset 65520 runs past the end of the descriptor, 550 bytes"},
    {"AlcoholEntriesPastTheEnd", [](const ScratchDir& d) { WriteBrokenAlcohol(d, SessionRecord + 0x0A, {200}); },
     "Alcohol image!  disc.mds: the track entry at offset 512 runs past the end of the descriptor, 550 bytes"},
    {"AlcoholExtraPastTheEnd", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Entry + 0x0C, {0xFF, 0xFF, 0xFF, 0xFF}); },
     "Alcohol image!  disc.mds: the extra record at offset 4294967295 runs past the end of the descriptor, 550 bytes"},
    {"AlcoholSessionsBackward",
     [](const ScratchDir& d) { WriteBrokenAlcohol(d, {SmallSession, {10, 30, {{3, 25, 20 * 2352, 0, 5, 2352}}}}); },
     "Alcohol image!  disc.mds: session 2 runs from sector 10 to 30, not after sector 20 and inside the disc"},
    {"AlcoholSectorSize", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Entry + 0x10, {0x00, 0x09}); },
     "Alcohol image!  disc.mds: track 1 has 2304-byte sectors; 2048, 2336, 2352 and 2448 are read"},
    {"AlcoholSubchannelWithoutItsBytes", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Entry + 1, {0x08}); },
     "Alcohol image!  disc.mds: track 1 stores subchannel data behind 2352-byte sectors, not 2448"},
    {"AlcoholTwoDataFiles", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Entry + 0x30, {2}); },
     "Alcohol image!  disc.mds: track 1 lies in 2 data files; one is read"},
    {"AlcoholTrackOfNoSector", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Extra + 4, {0, 0, 0, 0}); },
     "Alcohol image!  disc.mds: track 1 holds no sector"},
    {"AlcoholLengthBeyondTheDisc", [](const ScratchDir& d) { WriteBrokenAlcohol(d, Track1Extra + 4, {0xFF, 0xFF, 0xFF, 0x7F}); },
     "Alcohol image!  disc.mds: track 1, sectors -150 to 2147483647 with its pregap, lies outside session 1, sectors -150 to 20"},
    {"AlcoholTracksOverlapOnTheDisc",
     [](const ScratchDir& d) { WriteBrokenAlcohol(d, {SmallSessionWith([](AlcoholSession& s) { s.tracks[1].pregap = 3; })}); },
     "Alcohol image!  disc.mds: track 2 begins at sector 7 with its pregap, before track 1 ends at sector 8"},
    {"AlcoholTracksOutOfOrder",
     [](const ScratchDir& d) { WriteBrokenAlcohol(d, {SmallSessionWith([](AlcoholSession& s) { s.tracks[1].point = 1; })}); },
     "Alcohol image!  disc.mds: track 1 follows track 1"},
    {"AlcoholTracksOverlapInTheFile",
     [](const ScratchDir& d) { WriteBrokenAlcohol(d, {SmallSessionWith([](AlcoholSession& s) { s.tracks[1].offset = 5 * 2352; })}); },
     "Alcohol image!  disc.mds: track 2 starts at byte 11760 of the data file, inside the track before it, which ends at 18816"},
    {"AlcoholGapNeitherNoneNorThePregap",
     [](const ScratchDir& d) { WriteBrokenAlcohol(d, {SmallSessionWith([](AlcoholSession& s) { s.tracks[1].offset = 9 * 2352; s.tracks[1].length = 9; })}); },
     "Alcohol image!  disc.mds: track 2 has 2352 bytes before it in the data file, neither none nor its pregap of 2 sectors"},
    {"AlcoholDataFilePastItsEnd",
     [](const ScratchDir& d) {
       WriteBrokenAlcohol(d, {SmallSession});
       WriteFile(d / "disc.mdf", Bytes(19 * 2352, 0x00));
     },
     "Alcohol image!  disc.mds: track 2 ends at byte 47040, past the end of disc.mdf, 44688 bytes"},
    {"AlcoholNameWithoutItsEnd",
     [](const ScratchDir& d) {
       Bytes descriptor = AlcoholDescriptor({SmallSession});
       descriptor.pop_back();
       WriteFile(d / "disc.mds", descriptor);
     },
     "Alcohol image!  disc.mds: the data file's name at offset 544 does not end within 1024 characters inside the descriptor"},
    {"AlcoholUnpairedSurrogate",
     [](const ScratchDir& d) {
       Bytes descriptor = AlcoholDescriptor({SmallSession}, "*.m", true);
       descriptor[descriptor.size() - 4] = 0x00;
       descriptor[descriptor.size() - 3] = 0xD8;
       WriteFile(d / "disc.mds", descriptor);
     },
     "Alcohol image!  disc.mds: the data file's name holds a UTF-16 surrogate without its pair"},
    // A lone track is one row only when it is Mode 1 (mode byte 0xAA).
    {"AlcoholOneMode1RowOnly", [](const ScratchDir& d) { WriteBrokenAlcohol(d, {{-150, 20, {{1, 0, 0, 150, 20, 2352}}}}, Track1Entry, {0xAA}); },
     "Alcohol image!  disc.mds: one row only: no track follows the first"},
    {"NeroCuePointsOfOneSessionOnly",
     [](const ScratchDir& d) {
       const Bytes daox = NeroChunk("DAOX", DaoBody(1, {{2352, 6, 0, 0, 10 * 2352}}, 8));
       const Bytes cuex = NeroChunk("CUEX", CuexBody({{1, 1, 0}, {0xAA, 1, 10}}));
       const Bytes second = NeroChunk("DAOX", DaoBody(2, {{2352, 6, 10 * 2352, 10 * 2352, 20 * 2352}}, 8));
       WriteFile(d / "disc.nrg", NeroImage(Bytes(20 * 2352, 0x00), Concat({cuex, daox, second, NeroChunk("END!", {})}), NeroFooter::V2));
     },
     "Nero image!  disc.nrg: cue chunks: 1, disc-at-once track lists: 2; a session written at once has one of each"},
    {"NeroSessionBeforeTheLeadOut",
     [](const ScratchDir& d) {
       const Bytes first = Concat({NeroChunk("CUEX", CuexBody({{1, 1, 0}, {0xAA, 1, 10}})), NeroChunk("DAOX", DaoBody(1, {{2352, 6, 0, 0, 10 * 2352}}, 8))});
       const Bytes second = Concat({NeroChunk("CUEX", CuexBody({{2, 1, 5}, {0xAA, 1, 15}})), NeroChunk("DAOX", DaoBody(2, {{2352, 6, 10 * 2352, 10 * 2352, 20 * 2352}}, 8))});
       WriteFile(d / "disc.nrg", NeroImage(Bytes(20 * 2352, 0x00), Concat({first, second, NeroChunk("END!", {})}), NeroFooter::V2));
     },
     "Nero image!  disc.nrg: track 2 starts at sector 5, before the lead-out of the session before at 10"},
    {"DiscJugglerPlacePastTheFile", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, b.size() - 4, 0x7FFFFFFF, 4); }); },
     "DiscJuggler image!  disc.cdi: the descriptor's place, 0, leaves no room for sector data before it and the descriptor "
     "before the version word at 400466"},
    {"DiscJugglerLongDescriptor",
     [](const ScratchDir& d) {
       WriteBrokenCdi(d, SmallCdi, [](Bytes& b) {
         PutLittleEndian(b, b.size() - 8, 0x80000005, 4);
         PutLittleEndian(b, b.size() - 4, 16, 4);
       }, Bytes(2 << 20, 0x00));
     },
     "DiscJuggler image!  disc.cdi: the descriptor of 2097762 bytes is longer than the 1048576 a descriptor takes"},
    {"DiscJugglerVersionTwoPlace",
     [](const ScratchDir& d) {
       Bytes image = Concat({CdiData, DiscJugglerTail(SmallCdi, CdiData.size(), DiscJugglerVersion::V3)});
       PutLittleEndian(image, image.size() - 4, image.size(), 4);
       WriteFile(d / "disc.cdi", image);
     },
     "DiscJuggler image!  disc.cdi: the descriptor's place, 400474, leaves no room for sector data before it and the "
     "descriptor before the version word at 400466"},
    {"DiscJugglerNoSession", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 - 4, 0, 2); }); },
     "DiscJuggler image!  disc.cdi: 0 sessions; a disc holds 1 to 99"},
    {"DiscJugglerHundredTracks", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 - 2, 100, 2); }); },
     "DiscJuggler image!  disc.cdi: session 1 holds 100 tracks; a disc holds 1 to 99"},
    {"DiscJugglerStartMark", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { b[CdiTrack1 + 6] = 0x02; }); },
     "DiscJuggler image!  disc.cdi: the track entry at offset 8 of the descriptor lacks its start mark"},
    {"DiscJugglerNameRunsPastTheEnd", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { b[CdiDiscEntry + 28] = 0xFF; }); },
     "DiscJuggler image!  disc.cdi: the disc entry at offset 536 of the descriptor runs past its end, 626 bytes"},
    {"DiscJugglerIndexCount", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 + 68, 0xFFFF, 2); }); },
     "DiscJuggler image!  disc.cdi: track 1 has 65535 indexes, not 2 to 100"},
    {"DiscJugglerCdTextBlocks", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 + 78, 9, 4); }); },
     "DiscJuggler image!  disc.cdi: a track has 9 CD-TEXT blocks; at most 8 are read"},
    {"DiscJugglerReadMode", [](const ScratchDir& d) { WriteBrokenCdi(d, {{0, 0, 150, 8, 2, 5}, SmallCdi[1]}); },
     "DiscJuggler image!  disc.cdi: track 1 has the unknown read mode 5"},
    {"DiscJugglerTrackMode", [](const ScratchDir& d) { WriteBrokenCdi(d, {{0, 0, 150, 8, 3, 2}, SmallCdi[1]}); },
     "DiscJuggler image!  disc.cdi: track 1 has the unknown track mode 3"},
    {"DiscJugglerAudioOfUserData", [](const ScratchDir& d) { WriteBrokenCdi(d, {{0, 0, 150, 8, 0, 0}, SmallCdi[1]}); },
     "DiscJuggler image!  disc.cdi: track 1 has the track mode 0 with the read mode 0"},
    {"DiscJugglerIndexesAgainstLength",
     [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 + 74, 9, 4); }); },
     "DiscJuggler image!  disc.cdi: track 1 has 158 sectors, but its indexes hold 159"},
    {"DiscJugglerSessionField", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { PutLittleEndian(b, CdiTrack1 + 92, 1, 4); }); },
     "DiscJuggler image!  disc.cdi: track 1 lies in session 1 but gives session 2"},
    // The track's pregap is all it holds: no row to convert.
    {"DiscJugglerTrackOfPregapOnly", [](const ScratchDir& d) { WriteBrokenCdi(d, {SmallCdi[0], {0, 10, 2, 0, 2, 2}}); },
     "DiscJuggler image!  disc.cdi: track 2 holds no sector after its pregap"},
    {"DiscJugglerTrackPastTheData", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, {}, Bytes(169 * 2352, 0x00)); },
     "DiscJuggler image!  disc.cdi: track 2 ends at byte 399840, past the start of the descriptor at 397488"},
    {"DiscJugglerTracksOverlapOnTheDisc", [](const ScratchDir& d) { WriteBrokenCdi(d, {SmallCdi[0], {0, 9, 2, 10, 2, 2}}); },
     "DiscJuggler image!  disc.cdi: track 2 begins at sector 7 with its pregap, before the track before it ends at sector 8"},
    {"DiscJugglerDescriptorEndsEarly",
     [](const ScratchDir& d) {
       Bytes tail = DiscJugglerTail(SmallCdi, CdiData.size());
       tail.insert(tail.end() - 8, {0, 0, 0, 0});
       PutLittleEndian(tail, tail.size() - 4, tail.size(), 4);
       WriteFile(d / "disc.cdi", Concat({CdiData, tail}));
     },
     "DiscJuggler image!  disc.cdi: the descriptor ends at offset 626 of its 630 bytes, not at the version word"},
    {"DiscJugglerNoClosingSession", [](const ScratchDir& d) { WriteBrokenCdi(d, SmallCdi, [](Bytes& b) { b[CdiClosingSession] = 1; }); },
     "DiscJuggler image!  disc.cdi: the session list does not end in an empty session"},
};

class BrokenMoreImage : public testing::TestWithParam<BrokenImage> {};

TEST_P(BrokenMoreImage, IsRefusedNamingTheFileBeforeAnyOutput) {
  ScratchDir dir;
  GetParam().write(dir);
  const std::string input = FileExists(dir / "disc.mds") ? "disc.mds" : FileExists(dir / "disc.nrg") ? "disc.nrg" : "disc.cdi";
  ExpectRefusedBeforeAnyOutput(dir, input, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrokenMoreImage, testing::ValuesIn(BrokenImages),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO in place of a file that a description names is refused at once
// with what it is, as the input itself would be: opening it would wait for
// a writer (a run that waited would be killed at the limit).
TEST(ImageFiles, FifoInPlaceOfAFileTheImageIsReadFromIsRefusedAtOnce) {
  SKIP_ON_WINDOWS("FIFOs are not files there");
  const auto cloneCd = [](const ScratchDir& d) {
    WriteText(d / "disc.ccd", CloneCdTextOf({{0, 0, 10}, {10, 10, 20}}));
    WriteFile(d / "disc.img", Bytes(20 * 2352, 0x00));
  };
  const struct {
    const char* input;
    const char* fifo;
    std::function<void(const ScratchDir&)> write;
  } cases[] = {
      {"disc.ccd", "disc.img", cloneCd},
      // Looked for in the other case when there is no disc.img.
      {"disc.ccd", "disc.IMG",
       [&](const ScratchDir& d) {
         cloneCd(d);
         std::filesystem::remove(d / "disc.img");
       }},
      {"disc.ccd", "disc.sub", cloneCd},
      {"disc.mds", "disc.mdf", [](const ScratchDir& d) { WriteFile(d / "disc.mds", AlcoholDescriptor({SmallSession})); }},
      {"disc.mds", "Movie.mdf",
       [](const ScratchDir& d) { WriteFile(d / "disc.mds", AlcoholDescriptor({SmallSession}, "Movie.mdf")); }},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    c.write(dir);
    std::filesystem::remove(dir / c.fifo);
    ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0600), 0);
    const std::vector<std::string> before = FilesIn(dir);
    RunResult run = RunSorvela({"-cue2mpg", c.input, "out"}, dir.path(), {}, std::chrono::seconds{20});
    EXPECT_TRUE(run.out.ends_with(std::string(c.fifo) + " is a FIFO (named pipe), which a conversion cannot read.\n\n"))
        << c.fifo << run.out;
    EXPECT_EQ(run.status, 1) << c.fifo;
    EXPECT_EQ(FilesIn(dir), before) << c.fifo;
  }
}

TEST(AlcoholImage, MissingDataFileIsReportedUnderItsName) {
  ScratchDir dir;
  WriteFile(dir / "Disc.MDS", AlcoholDescriptor({SmallSession}));
  RunResult run = RunSorvela({"-cue2mpg", "Disc.MDS", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("Disc.mdf could not be opened or accessed.\n"
                                "An Alcohol image is read from the data file its .mds file names.\n\n"))
      << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"Disc.MDS"});
}

// A data file named in UTF-16 is looked for beside the descriptor, in the
// case written, then in lower and upper case.
TEST(AlcoholImage, WideDataFileNameIsFoundBesideTheDescriptor) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "images");
  WriteFile(dir / "images/disc.mds", AlcoholDescriptor({SmallSession}, "Movie.MDF", true));
  WriteFile(dir / "images/MOVIE.MDF", Bytes(20 * 2352, 0x00));
  RunResult run = ListRows("images/disc.mds", dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 18816) +
                                    ListingRow(1, "00:00.08", 2352, 18816, 23520) +
                                    ListingRow(2, "00:00.10", 2352, 23520, 47040) + "\n");
}

}  // namespace
