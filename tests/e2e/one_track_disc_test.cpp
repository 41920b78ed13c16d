// Discs of one track that is not Mode 1, as a CD-i disc is one Mode 2 track:
// in every layout the track is row 1 and converts as a run of one row does,
// with every switch, into what raw2mpg and raw2dat make of its sectors
// (with -r2336 where the layout stores them without sync and header). A
// lone Mode 1 track stays refused where the layout tells its mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <functional>
#include <sstream>
#include <utility>

#include "tests/support/chd_discs.h"
#include "tests/support/disc_images.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/same_bytes.h"

namespace {

constexpr int Sectors = 10;

// A bumper of 3 packs, its end code in the subheader of the movie's first
// sector, the movie's 5 packs, then two empty sectors.
Bytes Track() {
  const Quad endCode{0x00, 0x00, 0x01, 0xB9};
  const Bytes movie = MpegStream(5, 0);
  return Concat({RawSectorsOf(MpegStream(3, 50), 0), RawSector(3, Slice(movie, 0, 2324), endCode),
                 RawSectorsOf(Slice(movie, 2324, 4 * 2324), 4), EmptyRawSector(8), EmptyRawSector(9)});
}

const Bytes Bin = Track();
const Bytes Bin2336 = Headerless(Bin);
const std::vector<DiscTrack> OneTrack{{0, 0, Sectors}};

std::string OneTrackSheet(const char* mode) {
  return std::string("FILE \"disc.bin\" BINARY\n  TRACK 01 ") + mode + "\n    INDEX 01 00:00:00\n";
}

struct OneTrackLayout {
  const char* name;
  const char* input;
  std::function<void(const ScratchDir&)> write;
  const Bytes* sectors;  // the track's sectors as the layout stores them
};

void PrintTo(const OneTrackLayout& layout, std::ostream* out) { *out << layout.name; }

OneTrackLayout Sheet(const char* name, const char* mode, const Bytes* bin) {
  return {name, "disc.cue",
          [mode, bin](const ScratchDir& dir) {
            WriteFile(dir / "disc.bin", *bin);
            WriteText(dir / "disc.cue", OneTrackSheet(mode));
          },
          bin};
}

const std::vector<OneTrackLayout> Layouts{
    Sheet("Mode2Sheet", "MODE2/2352", &Bin),
    Sheet("CdiSheet", "CDI/2352", &Bin),
    Sheet("Mode2Sheet2336", "MODE2/2336", &Bin2336),
    Sheet("CdiSheet2336", "CDI/2336", &Bin2336),
    {"Chd", "disc.chd",
     [](const ScratchDir& dir) {
       WriteFile(dir / "disc.bin", Bin);
       WriteText(dir / "disc.cue", OneTrackSheet("MODE2/2352"));
       ASSERT_TRUE(CreateChd(dir.path(), "disc.cue", "disc.chd", ""));
       std::filesystem::remove(dir / "disc.bin");
     },
     &Bin},
    {"NeroDiscAtOnce", "disc.nrg",
     [](const ScratchDir& dir) { WriteFile(dir / "disc.nrg", NeroDaoImageOf(Bin, OneTrack, NeroFooter::V2)); }, &Bin},
    {"NeroTrackAtOnce", "disc.nrg", [](const ScratchDir& dir) { WriteFile(dir / "disc.nrg", NeroTaoImageOf(Bin, OneTrack)); },
     &Bin2336},
    {"Toc", "disc.toc",
     [](const ScratchDir& dir) {
       WriteFile(dir / "disc.bin", Bin);
       WriteText(dir / "disc.toc", "CD_ROM_XA\nTRACK MODE2_RAW\n  DATAFILE \"disc.bin\"\n");
     },
     &Bin},
    {"Alcohol", "disc.mds",
     [](const ScratchDir& dir) {
       WriteFile(dir / "disc.mds", AlcoholDescriptor({AlcoholSessionOf(OneTrack, 2352)}));
       WriteFile(dir / "disc.mdf", Bin);
     },
     &Bin},
    {"CloneCd", "disc.ccd",
     [](const ScratchDir& dir) {
       WriteText(dir / "disc.ccd", CloneCdTextOf(OneTrack));
       WriteFile(dir / "disc.img", Bin);
     },
     &Bin},
    {"DiscJuggler", "disc.cdi", [](const ScratchDir& dir) { WriteFile(dir / "disc.cdi", DiscJugglerImageOf(Bin, OneTrack, 2)); },
     &Bin},
};

struct ListedRow {
  std::string time;
  long long start, end;
};

std::vector<ListedRow> RowsOfListing(const std::string& listing) {
  std::vector<ListedRow> rows;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    int number, size;
    char time[16];
    long long start, end;
    if (std::sscanf(line.c_str(), " %d %15s %d bytes/sector %lld %lld", &number, time, &size, &start, &end) == 5)
      rows.push_back({time, start, end});
  }
  return rows;
}

// Runs `args`, the output named out/movie, and returns the one file it wrote.
Bytes OnlyOutput(std::vector<std::string> args, const ScratchDir& dir, const std::string& file) {
  std::filesystem::remove_all(dir / "out");
  std::filesystem::create_directory(dir / "out");
  args.push_back("out/movie");
  const RunResult run = RunSorvela(args, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{file}) << run.out;
  const std::string path = dir / ("out/" + file);
  return FileExists(path) ? ReadFile(path) : Bytes{};
}

class OneTrackDisc : public testing::TestWithParam<OneTrackLayout> {};

TEST_P(OneTrackDisc, ConvertsTheTrackAsRowOne) {
  const OneTrackLayout& layout = GetParam();
  if (std::string(layout.name) == "Chd" && !CanMakeChds()) GTEST_SKIP() << "chdman (mame-tools) is not installed";
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(layout.write(dir));
  // The track's own sectors, as raw2mpg and raw2dat read them.
  WriteFile(dir / "track.raw", *layout.sectors);
  const bool headerless = layout.sectors == &Bin2336;
  const std::string input = layout.input;
  // Row 0 keeps the track's start and holds nothing; row 1 is the track.
  const RunResult listed = RunSorvela({"-cue2mpg", "-track9", input, "none"}, dir.path());
  EXPECT_TRUE(listed.out.ends_with("\xFE Track 9 does not exist.\n\n")) << listed.out;
  const std::vector<ListedRow> rows = RowsOfListing(ListingOf(listed.out));
  ASSERT_EQ(rows.size(), 2u) << listed.out;
  EXPECT_EQ(rows[0].time, "00:00.00");
  EXPECT_EQ(rows[0].end, 0);
  EXPECT_EQ(rows[1].time, "00:00.00");
  EXPECT_EQ(rows[1].start, rows[0].start);
  EXPECT_EQ(rows[1].end - rows[1].start, static_cast<long long>(layout.sectors->size()));
  EXPECT_SAME_BYTES(OnlyOutput({"-cue2raw", "-track0", input}, dir, "movie.raw"), Bytes{}) << layout.name;

  const struct {
    std::vector<std::string> disc, raw;
  } mpegRuns[] = {
      {{"-cue2mpg"}, {"-raw2mpg"}},
      {{"-cue2mpg", "-fix"}, {"-raw2mpg", "-fix"}},
      {{"-cue2mpg", "-fix", "-nobumper"}, {"-raw2mpg", "-fix", "-nobumper"}},
      {{"-cue2mpg", "-nobumper", "-track1"}, {"-raw2mpg", "-nobumper"}},
      {{"-cue2dat"}, {"-raw2dat"}},
  };
  for (const auto& run : mpegRuns) {
    std::vector<std::string> disc = run.disc, raw = run.raw;
    disc.push_back(input);
    if (headerless) raw.push_back("-r2336");
    raw.push_back("track.raw");
    const std::string file = run.disc[0] == "-cue2dat" ? "movie.dat" : "movie.mpg";
    const Bytes expected = OnlyOutput(raw, dir, file);
    EXPECT_SAME_BYTES(OnlyOutput(disc, dir, file), expected) << layout.name << " " << run.disc.back();
  }
  EXPECT_SAME_BYTES(OnlyOutput({"-cue2raw", input}, dir, "movie.raw"), *layout.sectors) << layout.name;
  // The switches matter on this track: the copy begins with the bumper,
  // under -nobumper with the movie.
  EXPECT_SAME_BYTES(Slice(OnlyOutput({"-cue2mpg", input}, dir, "movie.mpg"), 0, 3 * 2324), MpegStream(3, 50));
  EXPECT_SAME_BYTES(Slice(OnlyOutput({"-cue2mpg", "-nobumper", input}, dir, "movie.mpg"), 0, 5 * 2324), MpegStream(5, 0));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OneTrackDisc, testing::ValuesIn(Layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The sheet's listing: row 0 the INDEX line's values with its end at 0, row 1
// the track to the image's last whole sector.
TEST(OneTrackDisc, SheetListsRowZeroEmptyAndRowOneTheTrack) {
  ScratchDir dir;
  WriteFile(dir / "disc.bin", Concat({Bin, Bytes(100, 0x00)}));
  WriteText(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 CDI/2352\n    INDEX 01 00:00:02\n");
  const RunResult run = RunSorvela({"-cue2raw", "disc", "out"}, dir.path());
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.02", 2352, 2 * 2352, 0) +
                                    ListingRow(1, "00:00.02", 2352, 2 * 2352, Sectors * 2352) + "\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_SAME_BYTES(ReadFile(dir / "out.raw"), Slice(Bin, 2 * 2352, (Sectors - 2) * 2352));
}

// A lone Mode 1 track of an image is refused as a disc of one row, as
// before any output.
TEST(OneTrackDisc, LoneMode1TrackOfAnImageIsRefused) {
  const struct {
    const char* input;
    std::function<void(const ScratchDir&)> write;
    const char* problem;
  } cases[] = {
      {"disc.ccd",
       [](const ScratchDir& dir) {
         std::string text = CloneCdTextOf(OneTrack);
         text.replace(text.find("MODE=2"), 6, "MODE=1");
         WriteText(dir / "disc.ccd", text);
         WriteFile(dir / "disc.img", Bin);
       },
       "CloneCD image!  disc.ccd: one row only: no track follows the first"},
      {"disc.cdi",
       [](const ScratchDir& dir) {
         const Bytes data((150 + Sectors) * 2048, 0x00);
         WriteFile(dir / "disc.cdi", Concat({data, DiscJugglerTail({{0, 0, 150, Sectors, 1, 0}}, data.size())}));
       },
       "DiscJuggler image!  disc.cdi: one row only: no track follows the first"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    c.write(dir);
    ExpectRefusedBeforeAnyOutput(dir, c.input, c.problem);
  }
}

TEST(OneTrackDisc, LoneMode1TrackOfAChdIsRefused) {
  if (!CanMakeChds()) GTEST_SKIP() << "chdman (mame-tools) is not installed";
  for (const auto& [mode, size] : {std::pair{"MODE1/2048", 2048}, std::pair{"MODE1/2352", 2352}}) {
    ScratchDir dir;
    WriteFile(dir / "disc.bin", Bytes(std::size_t{Sectors} * size, 0x00));
    WriteText(dir / "disc.cue", std::string("FILE \"disc.bin\" BINARY\n  TRACK 01 ") + mode + "\n    INDEX 01 00:00:00\n");
    ASSERT_TRUE(CreateChd(dir.path(), "disc.cue", "disc.chd", ""));
    std::filesystem::remove(dir / "disc.bin");
    std::filesystem::remove(dir / "disc.cue");
    ExpectRefusedBeforeAnyOutput(dir, "disc.chd", "CHD image!  disc.chd: one row only: no track follows the first");
  }
}

}  // namespace
