// -items on a Video CD 2.0 built here sector by sector: the listing, the
// item files, the switch refused with the other conversions, and a table of
// damaged copies of the disc, each refused before any file is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/support/disc_images.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

constexpr int TrackOneSectors = 700;
// The movie track's pregap follows the data track, its index 1 150 sectors later.
constexpr int MovieStart = 850, MovieSectors = 20;
constexpr int FirstSegment = 225;
constexpr int ItemOneSectors = 200;  // segments 1 and 2
constexpr int ItemThreeSectors = 10;  // segment 3
constexpr std::size_t Raw = 2352;

const Quad Form1Record{0x00, 0x00, 0x89, 0x00};
const Quad Padding{0x01, 0x00, 0x60, 0x00};
const Quad MotionPack{0x01, 0x01, 0x62, 0x0F};
const Quad LastMotionPack{0x01, 0x01, 0xE2, 0x0F};

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

// A disc address (the data track's sector + 150) as BCD minutes, seconds, frames.
void PutAddress(Bytes& bytes, std::size_t at, int sector) {
  const int address = sector + 150;
  bytes[at] = Bcd(address / 4500);
  bytes[at + 1] = Bcd(address / 75 % 60);
  bytes[at + 2] = Bcd(address % 75);
}

Bytes Record(const char* id, std::uint8_t version) {
  Bytes record(2324, 0x00);
  std::memcpy(record.data(), id, 8);
  record[8] = version;
  return record;
}

// INFO.VCD: three segments from sector 225, a two-segment motion item
// (PAL, stereo) and a still (PAL, no audio).
Bytes InfoRecord() {
  Bytes info = Record("VIDEO_CD", 2);
  PutAddress(info, 48, FirstSegment);
  info[55] = 3;
  info[56] = 0x1E;
  info[57] = 0x3E;
  info[58] = 0x14;
  return info;
}

// ENTRIES.VCD: the movie's start and a chapter 10 sectors in.
Bytes EntriesRecord() {
  Bytes entries = Record("ENTRYVCD", 2);
  entries[11] = 2;
  entries[12] = entries[16] = 0x02;
  PutAddress(entries, 13, MovieStart);
  PutAddress(entries, 17, MovieStart + 10);
  return entries;
}

Bytes VolumeDescriptor() {
  Bytes pvd(2324, 0x00);
  pvd[0] = 1;
  std::memcpy(&pvd[1], "CD001", 5);
  pvd[80] = TrackOneSectors & 0xFF;
  pvd[81] = TrackOneSectors >> 8;
  return pvd;
}

// The packs of an item: each a sector, the last one marked end of file;
// padding up to the end of its segments.
void PutItem(std::vector<Bytes>& sectors, int first, int count, int segments, int seed) {
  for (int i = 0; i < segments * 150; ++i) {
    const int sector = first + i;
    if (i < count)
      sectors[sector] = RawSector(sector, MpegPack(seed + i), i + 1 == count ? LastMotionPack : MotionPack);
    else
      sectors[sector] = RawSector(sector, Bytes(2324, 0x00), Padding);
  }
}

// The disc, its movie `movieSectors` long.
Bytes Disc(int movieSectors = MovieSectors) {
  std::vector<Bytes> sectors(MovieStart + movieSectors);
  for (int s = 0; s < static_cast<int>(sectors.size()); ++s) sectors[s] = RawSector(s, Bytes(2324, 0x00), Form1Record);
  sectors[16] = RawSector(16, VolumeDescriptor(), Form1Record);
  sectors[150] = RawSector(150, InfoRecord(), Form1Record);
  sectors[151] = RawSector(151, EntriesRecord(), Form1Record);
  PutItem(sectors, FirstSegment, ItemOneSectors, 2, 0);
  PutItem(sectors, FirstSegment + 300, ItemThreeSectors, 1, 500);
  for (int s = MovieStart; s < MovieStart + movieSectors; ++s) sectors[s] = RawSector(s, MpegPack(900 + s), MotionPack);
  Bytes disc;
  for (const Bytes& sector : sectors) disc.insert(disc.end(), sector.begin(), sector.end());
  return disc;
}

const std::string Sheet =
    "FILE \"vcd.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
    "  TRACK 02 MODE2/2352\n    INDEX 00 00:09:25\n    INDEX 01 00:11:25\n";

std::size_t InfoByte(std::size_t i) { return 150 * Raw + 24 + i; }
std::size_t EntriesByte(std::size_t i) { return 151 * Raw + 24 + i; }
// The submode byte of a sector's first subheader.
std::size_t SubmodeByte(int sector) { return sector * Raw + 18; }

std::vector<std::string> FilesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteDisc(const ScratchDir& dir, const Bytes& disc) {
  WriteFile(dir / "vcd.bin", disc);
  WriteText(dir / "vcd.cue", Sheet);
}

const std::string Listing =
    ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 700 * Raw) + ListingRow(1, "00:09.25", 2352, 700 * Raw, 850 * Raw) +
    ListingRow(2, "00:11.25", 2352, 850 * Raw, 870 * Raw) + "\n";

const std::string ItemHeading =
    " Item #      mm:ss.ff     Length               LBA Start        LBA End      Content\n";

const std::string ItemsListed =
    ItemHeading +
    "    0001     00:03.00        200 sectors          529200         999600      motion, PAL, stereo\n"
    "    0003     00:07.00         10 sectors         1234800        1258320      still, PAL, no audio\n\n";

const std::string EntriesListed =
    " Entry #     mm:ss.ff     Track     Row\n"
    "    1        00:11.25     02        2\n"
    "    2        00:11.35     02        2\n\n";

TEST(DataTrack, ListsItemsAndEntriesAndWritesEachItem) {
  ScratchDir dir;
  const Bytes disc = Disc();
  WriteDisc(dir, disc);
  RunResult run = RunSorvela({"-cue2raw", "-items", "vcd.cue", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string opening = Opening("CUE source --> vcd.cue", "RAW image destination --> out.raw",
                                      "Extraction method --> cue2raw");
  EXPECT_EQ(run.out.substr(0, opening.size() + Listing.size() + ItemsListed.size() + EntriesListed.size()),
            opening + Listing + ItemsListed + EntriesListed);
  EXPECT_EQ(ReadFile(dir / "out-item0001.raw"), Slice(disc, 225 * Raw, ItemOneSectors * Raw));
  EXPECT_EQ(ReadFile(dir / "out-item0003.raw"), Slice(disc, 525 * Raw, ItemThreeSectors * Raw));
  EXPECT_EQ(ReadFile(dir / "out02.raw"), Slice(disc, 850 * Raw, 20 * Raw));
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"out-item0001.raw", "out-item0003.raw", "out01.raw", "out02.raw",
                                                    "vcd.bin", "vcd.cue"}));
}

// An item line of the listing.
std::string ItemLine(int number, const char* time, long sectors, long start, long end, const char* content) {
  char line[160];
  std::snprintf(line, sizeof line, "    %04d     %s     %6ld sectors       %9ld      %9ld      %s\n", number, time, sectors,
                start, end, content);
  return line;
}

// The same disc as a TOC file, its movie track's index 1 placed by zeros
// that no file holds at the data track's sector `movieStart`.
void WriteTocOfDisc(const ScratchDir& dir, const Bytes& disc, int movieStart) {
  const int zeros = movieStart - TrackOneSectors;
  char toc[256];
  std::snprintf(toc, sizeof toc,
                "CD_ROM_XA\nTRACK MODE2_RAW\n DATAFILE \"vcd.bin\" 00:09:25\nTRACK MODE2_RAW\n"
                " ZERO MODE2_RAW %02d:%02d:%02d\n START\n DATAFILE \"vcd.bin\" #%zu\n",
                zeros / 4500, zeros / 75 % 60, zeros % 75, MovieStart * Raw);
  WriteFile(dir / "vcd.bin", disc);
  WriteText(dir / "vcd.toc", toc);
}

// Times past a minute carry into the minutes, in the rows as in the entry
// points: the movie of a TOC image starts at sector 4499, its chapter at
// 4500. Its data track, whose index 1 has no pregap before it, is row 0.
TEST(DataTrack, TocImageListsTimesPastOneMinute) {
  ScratchDir dir;
  Bytes disc = Disc();
  PutAddress(disc, EntriesByte(13), 4499);
  PutAddress(disc, EntriesByte(17), 4500);
  WriteTocOfDisc(dir, disc, 4499);
  RunResult run = RunSorvela({"-cue2raw", "-items", "vcd.toc", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string listing = ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 700 * Raw) +
                              ListingRow(1, "00:59.74", 2352, 850 * Raw, 870 * Raw) + "\n";
  const std::string entries =
      " Entry #     mm:ss.ff     Track     Row\n"
      "    1        00:59.74     02        1\n"
      "    2        01:00.00     02        1\n\n";
  EXPECT_NE(run.out.find(listing + ItemsListed + entries), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "out-item0001.raw"), Slice(disc, 225 * Raw, ItemOneSectors * Raw));
  EXPECT_EQ(ReadFile(dir / "out.raw"), Slice(disc, 850 * Raw, MovieSectors * Raw));
}

// ---- The disc stored with 96 bytes of subchannel data behind each
// sector: sector s lies at byte `first` + s * 2448 of the file.

constexpr long Stride = 2448;

std::vector<DiscTrack> TracksOf(const Bytes& disc) {
  return {{0, 0, TrackOneSectors}, {TrackOneSectors, MovieStart, static_cast<int>(disc.size() / Raw)}};
}

// A TOC file of the disc's 2448-byte sectors in sub.bin, `subchannel` (RW
// or RW_RAW) after each mode.
void WriteSubchannelToc(const ScratchDir& dir, const Bytes& disc, const std::string& subchannel) {
  WriteFile(dir / "sub.bin", WithSubchannel(disc));
  WriteText(dir / "disc.toc", "CD_ROM_XA\nTRACK MODE2_RAW " + subchannel + "\n DATAFILE \"sub.bin\" 00:09:25\nTRACK MODE2_RAW " +
                                  subchannel + "\n DATAFILE \"sub.bin\" #" + std::to_string(TrackOneSectors * Stride) +
                                  "\n START 00:02:00\n");
}

struct SubchannelImage {
  const char* name;
  std::function<void(const ScratchDir&, const Bytes&)> write;
  const char* input;
  const char* dataFile;  // the file the refusals name
  long first;
};

void PrintTo(const SubchannelImage& image, std::ostream* os) { *os << image.name; }

const std::vector<SubchannelImage> SubchannelImages{
    {"Alcohol",
     [](const ScratchDir& d, const Bytes& disc) {
       WriteFile(d / "disc.mds", AlcoholDescriptor({AlcoholSessionOf(TracksOf(disc), Stride)}));
       WriteFile(d / "disc.mdf", WithSubchannel(disc));
     },
     "disc.mds", "disc.mdf", 0},
    {"TocRwRaw", [](const ScratchDir& d, const Bytes& disc) { WriteSubchannelToc(d, disc, "RW_RAW"); }, "disc.toc",
     "sub.bin", 0},
    // RW: the subchannel packed, still 96 bytes behind each block.
    {"TocRw", [](const ScratchDir& d, const Bytes& disc) { WriteSubchannelToc(d, disc, "RW"); }, "disc.toc", "sub.bin", 0},
    // Read mode 4; the first pregap is stored before sector 0.
    {"DiscJuggler",
     [](const ScratchDir& d, const Bytes& disc) { WriteFile(d / "disc.cdi", DiscJugglerImageOf(disc, TracksOf(disc), 4)); },
     "disc.cdi", "disc.cdi", 150 * Stride},
};

class SubchannelDisc : public testing::TestWithParam<SubchannelImage> {};

// Each item's length counts its sectors, not its bytes over 2352; the
// item files hold its whole sectors without their subchannel bytes.
TEST_P(SubchannelDisc, ListsEachItemsSectorsAndWritesItWhole) {
  const SubchannelImage& image = GetParam();
  ScratchDir dir;
  const Bytes disc = Disc();
  image.write(dir, disc);
  RunResult run = RunSorvela({"-cue2raw", "-items", image.input, "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  const auto at = [&](long sector) { return image.first + sector * Stride; };
  const std::string items = ItemHeading +
                            ItemLine(1, "00:03.00", ItemOneSectors, at(225), at(225 + ItemOneSectors), "motion, PAL, stereo") +
                            ItemLine(3, "00:07.00", ItemThreeSectors, at(525), at(525 + ItemThreeSectors),
                                     "still, PAL, no audio") +
                            "\n";
  EXPECT_NE(run.out.find(items + EntriesListed), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "out-item0001.raw"), Slice(disc, 225 * Raw, ItemOneSectors * Raw));
  EXPECT_EQ(ReadFile(dir / "out-item0003.raw"), Slice(disc, 525 * Raw, ItemThreeSectors * Raw));
  run = RunSorvela({"-cue2mpg", "-items", image.input, "movie"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "movie-item0001.mpg"), MpegStream(ItemOneSectors, 0));
  EXPECT_EQ(ReadFile(dir / "movie-item0003.mpg"), MpegStream(ItemThreeSectors, 500));
}

// The movie's last sector holds an entry point; the sector after it, past
// the track's end, holds none. 50 sectors of 2448 bytes would be 52 of 2352.
TEST_P(SubchannelDisc, EntryPastItsTracksEndIsRefused) {
  const SubchannelImage& image = GetParam();
  constexpr int Sectors = 50;
  for (const int entry : {MovieStart + Sectors - 1, MovieStart + Sectors}) {
    ScratchDir dir;
    Bytes disc = Disc(Sectors);
    PutAddress(disc, EntriesByte(17), entry);
    image.write(dir, disc);
    const std::vector<std::string> before = FilesIn(dir);
    RunResult run = RunSorvela({"-cue2mpg", "-items", image.input, "out"}, dir.path());
    if (entry < MovieStart + Sectors) {
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_NE(run.out.find("    2        00:11.74     02        2\n\n"), std::string::npos) << run.out;
      continue;
    }
    EXPECT_TRUE(run.out.ends_with("Error in Video CD data track!  " + std::string(image.dataFile) +
                                  ": entry 2 of ENTRIES.VCD at sector 900 lies outside track 2.\n\n"))
        << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(FilesIn(dir), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SubchannelDisc, testing::ValuesIn(SubchannelImages),
                         [](const auto& info) { return std::string(info.param.name); });

// -track chooses among the rows; every item is written beside it, named
// after the output name.
TEST(DataTrack, TrackOptionChoosesTheRowAndTheItemsFollow) {
  ScratchDir dir;
  WriteDisc(dir, Disc());
  std::filesystem::create_directory(dir / "dir.d");
  RunResult run = RunSorvela({"-cue2mpg", "-ITEMS", "-track2", "vcd.cue", "dir.d/movie.mpg"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "dir.d/movie-item0001.mpg"), MpegStream(ItemOneSectors, 0));
  EXPECT_EQ(ReadFile(dir / "dir.d/movie-item0003.mpg"), MpegStream(ItemThreeSectors, 500));
  EXPECT_EQ(ReadFile(dir / "dir.d/movie.mpg"), MpegStream(MovieSectors, 900 + MovieStart));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "dir.d"), {}), 3);
}

// An item's file that cannot be written is reported like a track's; the
// others are written and the run ends with status 1.
TEST(DataTrack, ItemThatCannotBeWrittenIsReported) {
  ScratchDir dir;
  WriteDisc(dir, Disc());
  std::filesystem::create_directory(dir / "out-item0001.mpg");
  RunResult run = RunSorvela({"-cue2mpg", "-items", "vcd.cue", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\xFE ERROR: could not write Item 0001       \n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "out-item0003.mpg"), MpegStream(ItemThreeSectors, 500));
  EXPECT_EQ(ReadFile(dir / "out02.mpg"), MpegStream(MovieSectors, 900 + MovieStart));
}

// A cleared end-of-file bit: the item runs to the end of its segment, and
// a line below the items says so.
TEST(DataTrack, ItemWithoutEndOfFileMarkRunsToItsSegmentsEnd) {
  ScratchDir dir;
  Bytes disc = Disc();
  const int last = 525 + ItemThreeSectors - 1;
  disc[SubmodeByte(last)] = disc[SubmodeByte(last) + 4] = 0x62;
  WriteDisc(dir, disc);
  RunResult run = RunSorvela({"-cue2mpg", "-items", "vcd.cue", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(ItemHeading +
                         "    0001     00:03.00        200 sectors          529200         999600      motion, PAL, stereo\n"
                         "    0003     00:07.00        150 sectors         1234800        1587600      still, PAL, no audio\n"
                         "** Item 0003 has no end-of-file mark: it runs to the end of its 1 segment(s). **\n\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(dir / "out-item0003.mpg"), Concat({MpegStream(ItemThreeSectors, 500), Bytes(140 * 2324, 0x00)}));
  // -fix treats an item as a track: the first zero piece is a broken block
  // and no pack follows it.
  run = RunSorvela({"-cue2mpg", "-fix", "-items", "vcd.cue", "fixed"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(run.out.ends_with("\xFE 1 MPEG block correction(s) applied.\n\n")) << run.out;
  EXPECT_EQ(ReadFile(dir / "fixed-item0003.mpg"), MpegStream(ItemThreeSectors, 500));
}

// The content byte of an item's first segment as the listing words it; a
// Super Video CD names its audio streams, and its subtitle bits are left out.
TEST(DataTrack, ListingWordsTheContentByte) {
  struct Case {
    const char* system;
    std::uint8_t content;
    const char* text;
  };
  const Case cases[] = {
      {"VIDEO_CD", 0x0F, "motion, NTSC, dual channel"},
      {"VIDEO_CD", 0x09, "high-resolution still, NTSC, single channel"},
      {"VIDEO_CD", 0x18, "high-resolution still, PAL, no audio"},
      {"VIDEO_CD", 0x04, "still, NTSC, no audio"},
      {"VIDEO_CD", 0x02, "no video, stereo"},
      {"VIDEO_CD", 0x10, "reserved video, no audio"},
      {"SUPERVCD", 0x1D, "motion, PAL, one audio stream"},
      {"SUPERVCD", 0x1E, "motion, PAL, two audio streams"},
      {"SUPERVCD", 0xDF, "motion, PAL, multichannel audio"},
      {"HQ-VCD  ", 0x14, "still, PAL, no audio"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Bytes disc = Disc();
    std::memcpy(&disc[InfoByte(0)], c.system, 8);
    disc[InfoByte(56)] = c.content;
    WriteDisc(dir, disc);
    RunResult run = RunSorvela({"-cue2raw", "-items", "-track9", "vcd.cue", "out"}, dir.path());
    EXPECT_NE(run.out.find(std::string("529200         999600      ") + c.text + "\n"), std::string::npos)
        << c.system << " " << int(c.content) << run.out;
  }
}

// Discs without items convert their rows as without -items, with one line
// more; a disc that is no Video CD lists no entry points either.
TEST(DataTrack, DiscWithoutItemsSaysSoAndConvertsItsRows) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::string lines;
  };
  const Case cases[] = {
      {"unknown system", [](Bytes& disc) { disc[InfoByte(0)] = 'X'; },
       " No segment play items: the data track holds no Video CD INFO record.\n\n"},
      {"no segments", [](Bytes& disc) { disc[InfoByte(55)] = 0; },
       " No segment play items: the disc's INFO record lists none.\n\n" + EntriesListed},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Bytes disc = Disc();
    c.change(disc);
    WriteDisc(dir, disc);
    RunResult with = RunSorvela({"-cue2mpg", "-items", "vcd.cue", "out"}, dir.path());
    const std::vector<std::string> files = FilesIn(dir);
    RunResult without = RunSorvela({"-cue2mpg", "vcd.cue", "out"}, dir.path());
    EXPECT_EQ(with.status, 0) << c.name;
    const std::size_t at = without.out.find(Listing) + Listing.size();
    EXPECT_EQ(with.out, without.out.substr(0, at) + c.lines + without.out.substr(at)) << c.name;
    EXPECT_EQ(files, (std::vector<std::string>{"out01.mpg", "out02.mpg", "vcd.bin", "vcd.cue"})) << c.name;
  }
}

// The segment play items lie in a disc image: every other conversion, and
// none at all, refuses the switch before it opens a file.
TEST(DataTrack, ItemsSwitchIsRefusedOutsideTheDiscConversions) {
  const std::string refusal =
      "\nSorvela v1.5\n\n-items works with -cue2raw, -cue2dat and -cue2mpg only: the items lie in a disc image's "
      "data track.\n\n";
  for (const char* conversion : {"-raw2mpg", "-raw2dat", "-dat2mpg", "-cif2mpg", "-mpg2mpg", "-mpg2dat", "-fix"}) {
    ScratchDir dir;
    WriteFile(dir / "in", MpegStream(3));
    RunResult run = RunSorvela({conversion, "-items", "in", "out"}, dir.path());
    EXPECT_EQ(run.out, refusal) << conversion;
    EXPECT_EQ(run.status, 1) << conversion;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"in"}) << conversion;
  }
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> change;
  const char* problem;
};

void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class DamagedDataTrack : public testing::TestWithParam<Damage> {};

TEST_P(DamagedDataTrack, IsRefusedBeforeAnyFileIsWritten) {
  ScratchDir dir;
  Bytes disc = Disc();
  GetParam().change(disc);
  WriteDisc(dir, disc);
  for (const char* conversion : {"-cue2mpg", "-cue2dat", "-cue2raw"}) {
    RunResult run = RunSorvela({conversion, "-items", "vcd.cue", "out"}, dir.path());
    EXPECT_TRUE(run.out.ends_with(std::string("Error in Video CD data track!  vcd.bin: ") +
                                  GetParam().problem + ".\n\n"))
        << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"vcd.bin", "vcd.cue"}));
  }
}

void Put(Bytes& disc, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), disc.begin() + static_cast<std::ptrdiff_t>(at));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDataTrack,
    testing::Values(
        Damage{"TooManySegments", [](Bytes& d) { Put(d, InfoByte(54), {0x07, 0xBD}); },
               "INFO.VCD lists 1981 segments; a disc holds at most 1980"},
        Damage{"SegmentsPastTrackOne", [](Bytes& d) { Put(d, InfoByte(54), {0x00, 0x04}); },
               "INFO.VCD lists 4 segments from sector 225, which do not fit in the data track of 700 sectors"},
        Damage{"AddressNotBcd", [](Bytes& d) { Put(d, InfoByte(48), {0x00, 0x0A, 0x00}); },
               "INFO.VCD gives the first segment's address as 00:0a:00, not a BCD time at frame 00"},
        Damage{"AddressNotAtFrameZero", [](Bytes& d) { Put(d, InfoByte(48), {0x00, 0x05, 0x01}); },
               "INFO.VCD gives the first segment's address as 00:05:01, not a BCD time at frame 00"},
        Damage{"SegmentsWithoutAddress", [](Bytes& d) { Put(d, InfoByte(48), {0x00, 0x00, 0x00}); },
               "INFO.VCD lists 3 segments but gives no address for the first"},
        Damage{"SegmentsOverTheRecords", [](Bytes& d) { Put(d, InfoByte(48), {0x00, 0x02, 0x00}); },
               "INFO.VCD places the first segment at sector 0, over its own records"},
        Damage{"FirstSegmentContinued", [](Bytes& d) { Put(d, InfoByte(56), {0x3E}); },
               "INFO.VCD marks its first segment as the continuation of an item"},
        Damage{"NoEntries", [](Bytes& d) { Put(d, EntriesByte(10), {0x00, 0x00}); },
               "ENTRIES.VCD lists 0 entry points; it holds 1 to 500"},
        Damage{"TooManyEntries", [](Bytes& d) { Put(d, EntriesByte(10), {0x01, 0xF5}); },
               "ENTRIES.VCD lists 501 entry points; it holds 1 to 500"},
        Damage{"EntriesUnnamed", [](Bytes& d) { Put(d, EntriesByte(0), {'E', 'N', 'T', 'R', 'Y', 'X'}); },
               "ENTRIES.VCD at sector 151 begins with neither ENTRYVCD nor ENTRYSVD"},
        Damage{"EntryAddressNotBcd", [](Bytes& d) { Put(d, EntriesByte(16), {0x02, 0x00, 0x1A, 0x00}); },
               "entry 2 of ENTRIES.VCD reads 02 00:1a:00, not a BCD track from 02 and a BCD disc time"},
        Damage{"EntryTrackNotBcd", [](Bytes& d) { Put(d, EntriesByte(16), {0x0B}); },
               "entry 2 of ENTRIES.VCD reads 0b 00:13:35, not a BCD track from 02 and a BCD disc time"},
        Damage{"EntryFarPastTheEnd", [](Bytes& d) { Put(d, EntriesByte(16), {0x02, 0x59, 0x00, 0x00}); },
               "entry 2 of ENTRIES.VCD at sector 265350 lies outside track 2"},
        Damage{"EntryInTheDataTrack", [](Bytes& d) { Put(d, EntriesByte(12), {0x02, 0x00, 0x05, 0x00}); },
               "entry 1 of ENTRIES.VCD at sector 225 lies outside track 2"},
        Damage{"EntryInThePregap", [](Bytes& d) { Put(d, EntriesByte(12), {0x02, 0x00, 0x13, 0x24}); },
               "entry 1 of ENTRIES.VCD at sector 849 lies outside track 2"},
        Damage{"EntryOfAnotherTrack", [](Bytes& d) { Put(d, EntriesByte(16), {0x03}); },
               "entry 2 of ENTRIES.VCD at sector 860 lies outside track 3"},
        Damage{"EntriesGoingBack", [](Bytes& d) { Put(d, EntriesByte(17), {0x00, 0x13, 0x24}); },
               "entry 2 of ENTRIES.VCD at sector 849 goes back from sector 850"},
        Damage{"ImageEndsInsideAnItem", [](Bytes& d) { d.resize(300 * Raw + 100); },
               "item 0001 runs past the end of the image at its sector 300"},
        Damage{"ItemSectorInForm1", [](Bytes& d) { d[SubmodeByte(300)] = d[SubmodeByte(300) + 4] = 0x08; },
               "sector 300 of item 0001 is not a Mode 2 Form 2 sector"},
        Damage{"ItemSubheadersDiffer", [](Bytes& d) { d[SubmodeByte(300) + 4] = 0xE2; },
               "the two subheaders of sector 300 (item 0001) differ"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
