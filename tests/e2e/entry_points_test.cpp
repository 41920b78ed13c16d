// Entry points (chapters) in CUE sheets: a row followed by an INDEX 02 or
// later line of its own track runs up to that row, as every row runs up to
// the next in its file, so that a movie's chapters hold every sector of it.
// Then discs authored by vcdxbuild, and a disc of movie and audio tracks, in
// every layout: the same rows and files, every sector of every track. Sheets made here, each sector an MPEG
// pack, and their listings and files under the three CUE conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/authored_discs.h"
#include "tests/support/chd_discs.h"
#include "tests/support/disc_images.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/same_bytes.h"

namespace {

constexpr std::size_t Sector = 2352;
constexpr std::size_t Pack = 2324;

// An image file of the sheet: `sectors` raw sectors, each holding one pack
// of a stream of its own.
struct ImageFile {
  const char* name;
  int sectors;
  int seed;
  Bytes Stream() const { return MpegStream(sectors, seed); }
  Bytes Image() const { return RawSectorsOf(Stream(), 0); }
};

// A row as the listing must give it: its file (an index into the files), its
// first sector and the sector its byte range ends at, both within the file.
struct ExpectedRow {
  int file;
  int start, end;
};

struct EntrySheet {
  const char* name;
  std::vector<ImageFile> files;
  std::string sheet;
  std::vector<ExpectedRow> rows;
  bool sizeWarning = false;  // a row end is limited to its file's size
};

// The test's name in CTest's list, instead of the bytes of the record.
void PrintTo(const EntrySheet& sheet, std::ostream* out) { *out << sheet.name; }

const std::string Data = "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";

const std::vector<EntrySheet> EntrySheets{
    // Each row runs up to the next, entry point or not.
    {"IndexesZeroToThreeInOneTrack",
     {{"a.bin", 30, 0}},
     "FILE \"a.bin\" BINARY\n" + Data +
         "  TRACK 02 MODE2/2352\n    INDEX 00 00:00:04\n    INDEX 01 00:00:08\n    INDEX 02 00:00:14\n"
         "    INDEX 03 00:00:20\n  TRACK 03 MODE2/2352\n    INDEX 01 00:00:25\n",
     {{0, 0, 4}, {0, 4, 8}, {0, 8, 14}, {0, 14, 20}, {0, 20, 25}, {0, 25, 30}}},
    // An INDEX 02 right after its TRACK line starts the track; the INDEX 03
    // after it is an entry point.
    {"IndexTwoRightAfterItsTrackLine",
     {{"a.bin", 20, 0}},
     "FILE \"a.bin\" BINARY\n" + Data +
         "  TRACK 02 MODE2/2352\n    INDEX 02 00:00:06\n    INDEX 03 00:00:11\n"
         "  TRACK 03 MODE2/2352\n    INDEX 02 00:00:15\n",
     {{0, 0, 6}, {0, 6, 11}, {0, 11, 15}, {0, 15, 20}}},
    // One file per track: an entry point ends its row within the file; the
    // last row of each file runs to the file's end.
    {"EntriesInAFilePerTrackSheet",
     {{"t1.bin", 6, 0}, {"t2.bin", 12, 100}, {"t3.bin", 9, 200}},
     "FILE \"t1.bin\" BINARY\n" + Data +
         "FILE \"t2.bin\" BINARY\n  TRACK 02 MODE2/2352\n    INDEX 00 00:00:00\n    INDEX 01 00:00:04\n"
         "    INDEX 02 00:00:07\nFILE \"t3.bin\" BINARY\n  TRACK 03 MODE2/2352\n    INDEX 01 00:00:00\n"
         "    INDEX 02 00:00:03\n",
     {{0, 0, 6}, {1, 0, 4}, {1, 4, 7}, {1, 7, 12}, {2, 0, 3}, {2, 3, 9}}},
    // Each pregap at the end of the file before: a FILE line between a row
    // and its track's next index ends the row at its file's end.
    {"EntriesWithPregapsAtTheEndOfTheFileBefore",
     {{"t1.bin", 12, 0}, {"t2.bin", 8, 100}},
     "FILE \"t1.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n    INDEX 02 00:00:04\n"
     "  TRACK 02 MODE2/2352\n    INDEX 00 00:00:08\nFILE \"t2.bin\" BINARY\n    INDEX 01 00:00:00\n"
     "    INDEX 02 00:00:03\n",
     {{0, 0, 4}, {0, 4, 8}, {0, 8, 12}, {1, 0, 3}, {1, 3, 8}}},
    // A track that goes on in the next file with an entry point: its row in
    // the file before runs to that file's end.
    {"EntryPointAtTheStartOfTheNextFile",
     {{"t1.bin", 9, 0}, {"t2.bin", 6, 100}},
     "FILE \"t1.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
     "    INDEX 01 00:00:04\nFILE \"t2.bin\" BINARY\n    INDEX 02 00:00:00\n    INDEX 03 00:00:03\n",
     {{0, 0, 4}, {0, 4, 9}, {1, 0, 3}, {1, 3, 6}}},
    // An entry point at 00:00:00 right after its row's start: the row is
    // empty and ends at the image's start, no end past the image.
    {"EntryPointAtTheImageStart",
     {{"a.bin", 8, 0}},
     "FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n    INDEX 02 00:00:00\n"
     "  TRACK 02 MODE2/2352\n    INDEX 01 00:00:04\n",
     {{0, 0, 0}, {0, 0, 4}, {0, 4, 8}}},
    // An entry point at the image's end: its row ends there, which is within
    // the image.
    {"EntryPointAtTheImageEnd",
     {{"a.bin", 12, 0}},
     "FILE \"a.bin\" BINARY\n" + Data + "  TRACK 02 MODE2/2352\n    INDEX 01 00:00:04\n    INDEX 02 00:00:12\n",
     {{0, 0, 4}, {0, 4, 12}, {0, 12, 12}}},
    // An entry point past the image: the row before it is limited to the
    // image's size, with the warning.
    {"EntryPointPastTheImageEnd",
     {{"a.bin", 12, 0}},
     "FILE \"a.bin\" BINARY\n" + Data + "  TRACK 02 MODE2/2352\n    INDEX 01 00:00:04\n    INDEX 02 00:00:13\n",
     {{0, 0, 4}, {0, 4, 12}, {0, 13, 12}},
     true},
};

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string CueTime(int sector) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d.%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return time;
}

std::string ExpectedListing(const EntrySheet& sheet) {
  std::string listing = ListingHeading;
  int file = -1;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const ExpectedRow& row = sheet.rows[r];
    if (sheet.files.size() > 1 && row.file != file)
      listing += " FILE \"" + std::string(sheet.files[static_cast<std::size_t>(row.file)].name) + "\"\n";
    file = row.file;
    listing += ListingRow(static_cast<int>(r), CueTime(row.start).c_str(), 2352, long{row.start} * 2352,
                          long{row.end} * 2352);
  }
  return listing + "\n";
}

// The row's sectors of its file: one 2352-byte sector or one 2324-byte pack
// each, none when it ends before it starts.
Bytes RowPart(const Bytes& whole, const ExpectedRow& row, std::size_t unit) {
  const int count = std::max(0, row.end - row.start);
  return Slice(whole, std::size_t(row.start) * unit, std::size_t(count) * unit);
}

std::string OutputName(std::size_t row, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "out%02zu.%s", row, extension);
  return name;
}

// What each conversion writes of a row: its raw sectors, the same behind a
// DAT header, or its packs.
struct RowConversion {
  const char* option;
  const char* extension;
  Bytes (*expected)(const ImageFile& file, const ExpectedRow& row);
};

const RowConversion RowConversions[] = {
    {"-cue2raw", "raw", [](const ImageFile& file, const ExpectedRow& row) { return RowPart(file.Image(), row, Sector); }},
    {"-cue2dat", "dat",
     [](const ImageFile& file, const ExpectedRow& row) {
       const Bytes raw = RowPart(file.Image(), row, Sector);
       return Concat({DatHeaderFor(44 + raw.size()), raw});
     }},
    {"-cue2mpg", "mpg", [](const ImageFile& file, const ExpectedRow& row) { return RowPart(file.Stream(), row, Pack); }},
};

class EntryPointSheet : public testing::TestWithParam<EntrySheet> {};

TEST_P(EntryPointSheet, ListsAndWritesEachRowUpToItsEnd) {
  const EntrySheet& sheet = GetParam();
  ScratchDir dir;
  for (const ImageFile& file : sheet.files) WriteFile(dir / file.name, file.Image());
  WriteText(dir / "disc.cue", sheet.sheet);
  const std::string warning = "\n** BIN size does not match size expected in CUE file. **\n\n";
  for (const RowConversion& conversion : RowConversions) {
    const std::string folder = dir / conversion.extension;
    std::filesystem::create_directory(folder);
    const RunResult run = RunSorvela({conversion.option, "../disc.cue", "out"}, folder);
    EXPECT_EQ(run.status, 0) << conversion.option << "\n" << run.out;
    EXPECT_EQ(ListingOf(run.out), ExpectedListing(sheet)) << conversion.option;
    EXPECT_EQ(run.out.find(warning) != std::string::npos, sheet.sizeWarning) << conversion.option << "\n" << run.out;
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
      const ExpectedRow& row = sheet.rows[r];
      const std::string output = folder + "/" + OutputName(r, conversion.extension);
      EXPECT_SAME_BYTES(ReadFile(output), conversion.expected(sheet.files[std::size_t(row.file)], row)) << output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, EntryPointSheet, testing::ValuesIn(EntrySheets),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rows through -track: the chosen row alone, as the whole run
// writes it.
TEST(EntryPointSheet, TrackOptionWritesTheChapterWhole) {
  const EntrySheet& sheet = EntrySheets[0];
  ScratchDir dir;
  WriteFile(dir / "a.bin", sheet.files[0].Image());
  WriteText(dir / "disc.cue", sheet.sheet);
  const RunResult run = RunSorvela({"-cue2mpg", "-track2", "disc.cue", "chapter"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_SAME_BYTES(ReadFile(dir / "chapter.mpg"), RowPart(sheet.files[0].Stream(), sheet.rows[2], Pack));
}

// ---- Chapters of discs authored with vcdxbuild, in every layout.

struct SheetRow {
  int track, index, sector;
  std::string mode;  // of its TRACK line
};

// The rows of a one-file sheet: the track, index and sector of each INDEX
// line.
std::vector<SheetRow> RowsOfSheet(const std::string& sheet) {
  std::vector<SheetRow> rows;
  std::istringstream words(sheet);
  int track = 0;
  std::string mode;
  for (std::string word; words >> word;) {
    if (word == "TRACK") words >> track >> mode;
    int index, minutes, seconds, frames;
    char colon;
    if (word == "INDEX" && words >> index >> minutes >> colon >> seconds >> colon >> frames)
      rows.push_back({track, index, (minutes * 60 + seconds) * 75 + frames, mode});
  }
  return rows;
}

std::string SheetTime(int sector) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return time;
}

// The first sector of each track of `rows` (its INDEX 00 or its first
// index), and the sector after the last track.
std::vector<int> TrackStarts(const std::vector<SheetRow>& rows, int sectors) {
  std::vector<int> starts;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (r == 0 || rows[r].track != rows[r - 1].track) starts.push_back(rows[r].sector);
  starts.push_back(sectors);
  return starts;
}

// The one-file sheet's disc as a sheet of one file per track, "tNN.bin",
// each INDEX time counted from its file's start.
void WriteFilePerTrackSheet(const ScratchDir& dir, const std::vector<SheetRow>& rows, const Bytes& bin) {
  const std::vector<int> starts = TrackStarts(rows, static_cast<int>(bin.size() / Sector));
  std::string sheet;
  std::size_t t = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == 0 || rows[r].track != rows[r - 1].track) {
      char name[16];
      std::snprintf(name, sizeof name, "t%02d.bin", rows[r].track);
      WriteFile(dir / name, Slice(bin, std::size_t(starts[t]) * Sector, std::size_t(starts[t + 1] - starts[t]) * Sector));
      sheet += "FILE \"" + std::string(name) + "\" BINARY\n  TRACK " + std::to_string(rows[r].track) + " " + rows[r].mode + "\n";
      ++t;
    }
    sheet += "    INDEX " + std::to_string(rows[r].index) + " " + SheetTime(rows[r].sector - starts[t - 1]) + "\n";
  }
  WriteText(dir / "tracks.cue", sheet);
}

// The tracks of the sheet as a disc-at-once image records them: pregap,
// index 1, end, entry points.
std::vector<DiscTrack> DiscTracksOf(const std::vector<SheetRow>& rows, int sectors) {
  const std::vector<int> starts = TrackStarts(rows, sectors);
  std::vector<DiscTrack> tracks;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == 0 || rows[r].track != rows[r - 1].track) tracks.push_back({rows[r].sector, rows[r].sector, 0, {}});
    DiscTrack& track = tracks.back();
    track.end = starts[tracks.size()];
    if (rows[r].index == 1) track.index1 = rows[r].sector;
    if (rows[r].index >= 2) track.entries.push_back(rows[r].sector);
  }
  return tracks;
}

std::string MovieFile(const std::string& folder, std::size_t row) {
  char name[32];
  std::snprintf(name, sizeof name, "/movie%02zu.mpg", row);
  return folder + name;
}

// The files of rows 1 on, joined.
Bytes JoinedRows(const std::string& folder) {
  Bytes joined;
  for (std::size_t r = 1; FileExists(MovieFile(folder, r)); ++r) joined = Concat({joined, ReadFile(MovieFile(folder, r))});
  return joined;
}

// `joined` holds each of `movies` in turn, each followed by the zeros of the
// empty sectors that pad its track, and nothing else.
void ExpectMoviesThenPadding(const Bytes& joined, const std::vector<Bytes>& movies, const std::string& what) {
  std::size_t at = 0;
  for (std::size_t m = 0; m < movies.size(); ++m) {
    EXPECT_SAME_BYTES(Slice(joined, at, movies[m].size()), movies[m]) << what << ", movie " << m + 1;
    at = std::min(joined.size(), at + movies[m].size());
    std::size_t zeros = at;
    while (zeros < joined.size() && joined[zeros] == 0) ++zeros;
    // The next movie begins with its pack start code, 00 00 01 BA.
    at = m + 1 < movies.size() ? std::max(at, zeros - std::min<std::size_t>(zeros, 2)) : zeros;
  }
  EXPECT_EQ(at, joined.size()) << what << ": bytes after the last movie's padding";
}

class AuthoredChapters : public testing::TestWithParam<AuthoredKind> {};

// cue2mpg writes a file per row, so a movie with entry points comes out as
// its chapters, each up to the next. Joined, the rows of the disc that
// vcdxbuild authored are vcdxrip's movies, each followed by the empty
// payloads that pad its track, in every layout: the sheet, a sheet of one
// file per track, the TOC file that vcdxbuild writes, disc-at-once and
// track-at-once Nero images and a CHD of the sheet's disc;
// also on a Super Video CD, whose movie tracks have no rear margin, so that
// the last sector before the next track holds the movie's last pack. Every
// layout that records the entry points gives the sheet's rows, file for
// file.
TEST_P(AuthoredChapters, JoinToTheRippedMovieAndEqualTheRowsOfTheTocImage) {
  SKIP_WITHOUT_AUTHORING_TOOLS();
  ScratchDir dir;
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(GetParam(), dir.path(), disc));
  ASSERT_TRUE(RunTool("vcdxbuild -i cdrdao --cdrdao-file=chapters disc.xml", dir.path()));
  const Bytes bin = ReadFile(dir / "disc.bin");
  const std::vector<SheetRow> rows = RowsOfSheet(Text(ReadFile(disc.sheet)));
  WriteFilePerTrackSheet(dir, rows, bin);
  const std::vector<DiscTrack> tracks = DiscTracksOf(rows, static_cast<int>(bin.size() / Sector));
  WriteFile(dir / "dao.nrg", NeroDaoImageOf(bin, tracks, NeroFooter::V2));
  WriteFile(dir / "tao.nrg", NeroTaoImageOf(bin, tracks));
  const bool chd = CanMakeChds();
  if (chd) {
    ASSERT_TRUE(CreateChd(dir.path(), "disc.cue", "disc.chd", ""));
  }
  std::filesystem::create_directory(dir / "rip");
  ASSERT_TRUE(RunTool("vcdxrip --nosegments --nofiles -c ../disc.cue", dir / "rip"));

  const auto entries = std::count_if(rows.begin(), rows.end(), [](const SheetRow& row) { return row.index >= 2; });
  EXPECT_EQ(entries, GetParam() == AuthoredKind::VideoCd2 ? 3 : 2);
  std::vector<Bytes> movies;
  for (int track = 2; track <= rows.back().track; ++track) {
    char ripped[32];
    std::snprintf(ripped, sizeof ripped, "rip/avseq%02d.mpg", track - 1);
    movies.push_back(ReadFile(dir / ripped));
  }
  const struct {
    const char* folder;
    const char* input;
    bool sheetRows;  // the layout records the entry points: the sheet's rows
  } layouts[] = {
      {"sheet", "../disc.cue", true}, {"tracks", "../tracks.cue", true}, {"toc", "../chapters.toc", true},
      {"dao", "../dao.nrg", true},    {"tao", "../tao.nrg", false},      {"chd", "../disc.chd", false},
  };
  for (const auto& layout : layouts) {
    if (std::string(layout.folder) == "chd" && !chd) continue;
    std::filesystem::create_directory(dir / layout.folder);
    const RunResult run = RunSorvela({"-cue2mpg", layout.input, "movie"}, dir / layout.folder);
    ASSERT_EQ(run.status, 0) << layout.input << "\n" << run.out;
    ExpectMoviesThenPadding(JoinedRows(dir / layout.folder), movies, layout.input);
    if (!layout.sheetRows) continue;
    const std::string folder = dir / layout.folder;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(rows.size() - 1))
        << layout.input;
    for (std::size_t r = 1; r < rows.size(); ++r)
      EXPECT_SAME_BYTES(ReadFile(MovieFile(dir / layout.folder, r)), ReadFile(MovieFile(dir / "sheet", r)))
          << layout.input << ", row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Discs, AuthoredChapters,
                         testing::Values(AuthoredKind::VideoCd2, AuthoredKind::SuperVideoCd, AuthoredKind::VideoCd11),
                         [](const auto& info) { return std::string(AuthoredKindName(info.param)); });

// A disc of two movie tracks and two audio tracks (the second with its
// pregap in a PREGAP line, not in the BIN): in every layout cue2raw of a row
// is its sectors up to the next row, so an audio track's row holds every
// sector of its sound, and the last of a track before the next is not lost.
TEST(AudioAndVideoDisc, EachLayoutsRowsHoldEverySectorOfTheirTracks) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteChdDisc(ChdDisc::AudioVideo, dir.path(), "disc"));
  const Bytes bin = ReadFile(dir / "disc.bin");
  const std::vector<SheetRow> rows = RowsOfSheet(Text(ReadFile(dir / "disc.cue")));
  ASSERT_EQ(rows.size(), 8u);
  ASSERT_EQ(rows[7].mode, "AUDIO");
  WriteFilePerTrackSheet(dir, rows, bin);
  const std::vector<DiscTrack> tracks = DiscTracksOf(rows, static_cast<int>(bin.size() / Sector));
  WriteFile(dir / "dao.nrg", NeroDaoImageOf(bin, tracks, NeroFooter::V2));
  WriteText(dir / "clone.ccd", CloneCdTextOf(tracks));
  WriteFile(dir / "clone.img", bin);
  std::vector<std::string> inputs{"disc.cue", "tracks.cue", "dao.nrg", "clone.ccd"};
  if (CanMakeChds()) {
    ASSERT_TRUE(CreateChd(dir.path(), "disc.cue", "disc.chd", ""));
    inputs.push_back("disc.chd");
  }
  for (const std::string& input : inputs) {
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const RunResult run = RunSorvela({"-cue2raw", "-track" + std::to_string(r), input, "row"}, dir.path());
      ASSERT_EQ(run.status, 0) << input << "\n" << run.out;
      const std::size_t end = r + 1 < rows.size() ? std::size_t(rows[r + 1].sector) * Sector : bin.size();
      EXPECT_SAME_BYTES(ReadFile(dir / "row.raw"), Slice(bin, std::size_t(rows[r].sector) * Sector, end - rows[r].sector * Sector))
          << input << ", row " << r;
    }
  }
}

}  // namespace
