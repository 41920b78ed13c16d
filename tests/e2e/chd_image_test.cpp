// CHD images made by chdman from discs the tests author, with each codec
// list and two hunk sizes, and the samples of the format notes: each reads
// as the CUE sheet and BIN that chdman extractcd writes from it. The
// listing shows that sheet's rows, each running to where the next begins;
// cue2raw and cue2dat write those rows' sectors; cue2mpg, with and without
// -fix and -items, writes the sheet's files. A child CHD is refused, and a
// hunk that does not decode ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "disc/chd/container.h"
#include "tests/support/authored_discs.h"
#include "tests/support/chd_discs.h"
#include "tests/support/chd_samples.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

#define SKIP_WITHOUT_CHDMAN() \
  if (!CanMakeChds()) GTEST_SKIP() << "chdman (mame-tools) is not installed"

struct ListedRow {
  int number;
  std::string time;
  int size;
  long start, end;
};

std::vector<ListedRow> RowsOf(const std::string& listing) {
  std::vector<ListedRow> rows;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    ListedRow row;
    char time[16];
    if (std::sscanf(line.c_str(), " %d %15s %d bytes/sector %ld %ld", &row.number, time, &row.size, &row.start,
                    &row.end) != 5)
      continue;
    row.time = time;
    rows.push_back(row);
  }
  return rows;
}

// The sheet's listing with each row running to where the next one begins,
// the last one to the end of the BIN, as every disc reader lists rows.
std::string WithRowsToTheNext(const std::string& sheetListing, long binSize) {
  std::vector<ListedRow> rows = RowsOf(sheetListing);
  std::string listing = ListingHeading;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const long end = r + 1 < rows.size() ? rows[r + 1].start : binSize;
    listing += ListingRow(rows[r].number, rows[r].time.c_str(), rows[r].size, rows[r].start, end);
  }
  return listing + "\n";
}

using Outputs = std::vector<std::pair<std::string, Bytes>>;

struct Conversion {
  RunResult run;
  Outputs outputs;  // every file of the run's folder, by name
};

// Runs `args` with the output out in a folder of its own.
Conversion Convert(std::vector<std::string> args, const ScratchDir& dir, const std::string& folder,
                   const std::string& output = "out") {
  std::filesystem::create_directories(dir / folder);
  args.push_back(folder + "/" + output);
  Conversion conversion{RunSorvela(args, dir.path()), {}};
  for (const auto& entry : std::filesystem::directory_iterator(dir / folder))
    conversion.outputs.emplace_back(entry.path().filename(), ReadFile(entry.path()));
  std::sort(conversion.outputs.begin(), conversion.outputs.end());
  return conversion;
}

// What the run printed but the listing and the progress of the copies
// (whose percentages count MiB of each row), the names of the input and its
// image file (`inputs`) and the folder's replaced.
std::string Printed(const Conversion& conversion, const std::vector<std::string>& inputs, const std::string& folder) {
  std::string out = conversion.run.out;
  const std::string listing = ListingOf(out);
  if (!listing.empty()) out.erase(out.find(listing), listing.size());
  const std::size_t progress = out.find("\xFE "), completed = out.rfind("\xFE completed.");
  if (progress != std::string::npos && completed != std::string::npos && progress < completed)
    out.erase(progress, completed - progress);
  std::vector<std::pair<std::string, std::string>> names{{folder + "/", "DIR/"}};
  for (const std::string& input : inputs) names.emplace_back(input, "INPUT");
  for (const auto& [from, to] : names)
    for (std::size_t at; (at = out.find(from)) != std::string::npos;) out.replace(at, from.size(), to);
  return out;
}

std::string Names(const Outputs& outputs) {
  std::string names;
  for (const auto& [name, bytes] : outputs) names += name + " ";
  return names;
}

// The CHD `chd` of `dir` against the sheet `sheet` that chdman extractcd
// wrote from it, and that sheet's BIN.
class ChdAgainstSheet {
 public:
  ChdAgainstSheet(const ScratchDir& dir, std::string chd, std::string sheet)
      : dir_(dir), chd_(std::move(chd)), sheet_(std::move(sheet)) {
    binName_ = sheet_;
    binName_.replace(binName_.size() - 4, 4, ".bin");
    bin_ = ReadFile(dir / binName_);
  }

  // The listing, and cue2raw and cue2dat: the rows' sectors.
  void ExpectRowsAsTheSheetLists() {
    const Conversion sheetRaw = Convert({"-cue2raw", sheet_}, dir_, "sheet-raw");
    const std::string listing = ListingOf(sheetRaw.run.out);
    EXPECT_EQ(listing, WithRowsToTheNext(listing, static_cast<long>(bin_.size())));
    const std::vector<ListedRow> rows = RowsOf(listing);
    for (const bool dat : {false, true}) {
      const Conversion chd = Convert({dat ? "-cue2dat" : "-cue2raw", chd_}, dir_, dat ? "chd-dat" : "chd-raw");
      EXPECT_EQ(ListingOf(chd.run.out), listing);
      if (dat && chd.run.status != 0) {
        // A disc without an MPEG stream is refused alike.
        const Conversion sheetDat = Convert({"-cue2dat", sheet_}, dir_, "sheet-dat");
        EXPECT_EQ(chd.run.status, sheetDat.run.status) << chd.run.out;
        EXPECT_EQ(Printed(chd, {chd_}, "chd-dat"), Printed(sheetDat, {sheet_, binName_}, "sheet-dat"));
        continue;
      }
      EXPECT_EQ(chd.run.status, 0) << chd.run.out;
      ASSERT_EQ(chd.outputs.size(), rows.size() - 1) << Names(chd.outputs);
      for (std::size_t r = 1; r < rows.size(); ++r) {
        Bytes expected = Slice(bin_, rows[r].start, rows[r].end - rows[r].start);
        if (dat) expected = Concat({DatHeaderFor(44 + expected.size()), expected});
        EXPECT_TRUE(chd.outputs[r - 1].second == expected)
            << chd.outputs[r - 1].first << ": " << chd.outputs[r - 1].second.size() << " bytes, " << expected.size()
            << " expected";
      }
    }
  }

  // cue2mpg with `switches`: the sheet's files and lines.
  void ExpectMpegFilesOfTheSheet(const std::vector<std::string>& switches) {
    std::string folder = "mpg";
    for (const std::string& s : switches) folder += s;
    std::vector<std::string> args{"-cue2mpg"};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<std::string> chdArgs = args, sheetArgs = args;
    chdArgs.push_back(chd_);
    sheetArgs.push_back(sheet_);
    const Conversion chd = Convert(chdArgs, dir_, "chd" + folder);
    const Conversion sheet = Convert(sheetArgs, dir_, "sheet" + folder);
    EXPECT_EQ(chd.run.status, sheet.run.status) << chd.run.out << "\n" << sheet.run.out << sheet.run.err;
    ASSERT_EQ(Names(chd.outputs), Names(sheet.outputs));
    for (std::size_t i = 0; i < chd.outputs.size(); ++i) {
      const Bytes& expected = sheet.outputs[i].second;
      EXPECT_TRUE(chd.outputs[i].second == expected)
          << chd.outputs[i].first << ": " << chd.outputs[i].second.size() << " bytes, " << expected.size()
          << " expected";
    }
    EXPECT_EQ(Printed(chd, {chd_}, "chd" + folder), Printed(sheet, {sheet_, binName_}, "sheet" + folder));
  }

  void ExpectReadAsTheSheet() {
    ExpectRowsAsTheSheetLists();
    for (const auto& switches : std::vector<std::vector<std::string>>{{}, {"-fix"}, {"-items"}, {"-fix", "-items"}})
      ExpectMpegFilesOfTheSheet(switches);
  }

 private:
  const ScratchDir& dir_;
  std::string chd_, sheet_, binName_;
  Bytes bin_;
};

struct Codecs {
  const char* name;
  const char* options;
};

const Codecs CodecTable[] = {
    {"DefaultCodecs", ""},
    {"Cdlz", "-c cdlz"},
    {"Cdzl", "-c cdzl"},
    {"Cdfl", "-c cdfl"},
    {"Uncompressed", "-c none"},
    {"WholeFrameCodecs", "-c lzma,zlib,huff,flac"},
    {"TwoFrameHunks", "-hs 4896"},
    {"LargeHunks", "-hs 66096"},
};

std::ostream& operator<<(std::ostream& out, const Codecs& codecs) { return out << codecs.name; }

struct DiscCase {
  const char* name;
  ChdDisc disc;
};

std::ostream& operator<<(std::ostream& out, const DiscCase& disc) { return out << disc.name; }

const DiscCase DiscTable[] = {
    {"Items", ChdDisc::Items},
    {"Sample", ChdDisc::Sample},
    {"AudioVideo", ChdDisc::AudioVideo},
};

class ChdOfAuthoredDisc
    : public testing::TestWithParam<std::tuple<DiscCase, Codecs>> {};

TEST_P(ChdOfAuthoredDisc, ReadsAsTheSheetThatChdmanExtracts) {
  SKIP_WITHOUT_CHDMAN();
  const auto& [disc, codecs] = GetParam();
  if (disc.disc == ChdDisc::Items && !CanAuthorDiscs()) GTEST_SKIP() << "ffmpeg or vcdxbuild (vcdimager) is not installed";
  ScratchDir dir;
  std::string sheet;
  ASSERT_NO_FATAL_FAILURE(sheet = WriteChdDisc(disc.disc, dir.path(), "disc"));
  ASSERT_TRUE(CreateChd(dir.path(), sheet, "disc.chd", codecs.options));
  ASSERT_TRUE(ExtractChd(dir.path(), "disc.chd", "extracted.cue"));
  ChdAgainstSheet(dir, "disc.chd", "extracted.cue").ExpectReadAsTheSheet();
}

INSTANTIATE_TEST_SUITE_P(Table, ChdOfAuthoredDisc, testing::Combine(testing::ValuesIn(DiscTable), testing::ValuesIn(CodecTable)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

class ChdSample : public testing::TestWithParam<const char*> {};

TEST_P(ChdSample, ReadsAsTheSheetThatChdmanExtracts) {
  SKIP_WITHOUT_CHD_SAMPLES();
  SKIP_WITHOUT_CHDMAN();
  ScratchDir dir;
  const std::string chd = std::string(SORVELA_SHARED_SAMPLES) + "/chd/" + GetParam() + ".chd";
  std::filesystem::copy_file(chd, dir / "disc.chd");
  ASSERT_TRUE(ExtractChd(dir.path(), "disc.chd", "extracted.cue"));
  ChdAgainstSheet(dir, "disc.chd", "extracted.cue").ExpectReadAsTheSheet();
}

INSTANTIATE_TEST_SUITE_P(Samples, ChdSample, testing::Values("vcd11_default", "vcd11_cdzl", "av_cdfl"));

// The CHD is told by its signature, whatever its name.
TEST(ChdImage, IsToldByItsSignatureWhateverItsName) {
  SKIP_WITHOUT_CHD_SAMPLES();
  SKIP_WITHOUT_CHDMAN();
  ScratchDir dir;
  std::filesystem::copy_file(std::string(SORVELA_SHARED_SAMPLES) + "/chd/vcd11_default.chd", dir / "disc.cue");
  ASSERT_TRUE(ExtractChd(dir.path(), "disc.cue", "extracted.cue"));
  ChdAgainstSheet(dir, "disc.cue", "extracted.cue").ExpectRowsAsTheSheetLists();
}

std::string Sha1Line(const ScratchDir& dir, const std::string& chd) {
  const std::string command = "cd '" + dir.path() + "' && timeout 60 chdman info -i " + chd + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string sha1;
  char text[256];
  while (pipe != nullptr && std::fgets(text, sizeof text, pipe) != nullptr) {
    char digits[64];
    if (std::sscanf(text, "SHA1: %63s", digits) == 1) sha1 = digits;
  }
  if (pipe != nullptr) pclose(pipe);
  return sha1;
}

// A child CHD needs its parent's hunks: it is refused, naming the parent's
// SHA-1, before any output exists.
TEST(ChdImage, ChildIsRefusedNamingItsParent) {
  SKIP_WITHOUT_CHDMAN();
  ScratchDir dir;
  std::string sheet;
  ASSERT_NO_FATAL_FAILURE(sheet = WriteChdDisc(ChdDisc::Sample, dir.path(), "disc"));
  ASSERT_TRUE(CreateChd(dir.path(), sheet, "parent.chd", ""));
  ASSERT_TRUE(CreateChd(dir.path(), sheet, "child.chd", "-op parent.chd"));
  const std::string parentSha1 = Sha1Line(dir, "parent.chd");
  ASSERT_EQ(parentSha1.size(), 40u);
  const std::vector<std::string> before = FilesIn(dir);
  const RunResult run = RunSorvela({"-cue2mpg", "child.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.starts_with(Cue2MpgOpening("child.chd") + "Error in CHD image!  child.chd: ")) << run.out;
  EXPECT_NE(run.out.find(parentSha1), std::string::npos) << run.out;
  EXPECT_EQ(FilesIn(dir), before);
}

// Flips a byte in the middle of the stored bytes of `hunk`.
void DamageHunk(const std::string& path, std::uint32_t hunk) {
  const ChdHunkEntry entry = ChdFile(path).Map().at(hunk);
  ASSERT_EQ(entry.kind, ChdHunkEntry::Kind::Compressed);
  Bytes bytes = ReadFile(path);
  bytes.at(entry.offset + entry.length / 2) ^= 0x55;
  WriteFile(path, bytes);
}

// A damaged hunk of the sample disc (8 frames a hunk), the row it lies in
// and the disc time of its first sector, which the failure names: the
// sectors of the BIN before it, not the frames of the CHD, which pad each
// track to a multiple of 4 (track 2's 447 frames to 448).
struct Damage {
  const char* name;
  std::uint32_t hunk;
  int row;
  const char* time;
};

std::ostream& operator<<(std::ostream& out, const Damage& damage) { return out << damage.name; }

const Damage DamageTable[] = {
    {"FirstMovie", 75, 2, "00:08:00"},    // CHD frame 600, BIN sector 600
    {"SecondMovie", 125, 4, "00:13:24"},  // CHD frame 1000, BIN sector 999
};

class DamagedChd : public testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    if (!CanMakeChds()) GTEST_SKIP() << "chdman (mame-tools) is not installed";
    std::string sheet;
    ASSERT_NO_FATAL_FAILURE(sheet = WriteChdDisc(ChdDisc::Sample, dir_.path(), "disc"));
    ASSERT_TRUE(CreateChd(dir_.path(), sheet, "disc.chd", "-c cdzl"));
    DamageHunk(dir_ / "disc.chd", GetParam().hunk);
  }
  // The run's last line: the hunk failed its CRC or did not decode (which
  // of the two a changed byte gives depends on the codec's data).
  bool NamesTheDamage(const std::string& out) const {
    const std::string head = "\nError in CHD image!  disc.chd: hunk " + std::to_string(GetParam().hunk) + " ";
    const std::string tail = std::string(" (disc time ") + GetParam().time + ").\n";
    const std::size_t at = out.rfind(head);
    if (at == std::string::npos || !out.ends_with(tail) || at + head.size() + tail.size() > out.size()) return false;
    const std::string fault = out.substr(at + head.size(), out.size() - tail.size() - at - head.size());
    return fault == "fails its CRC" || (fault.starts_with("does not decode (") && fault.ends_with(")"));
  }
  std::string Track(int row) const { return "-track" + std::to_string(row); }
  ScratchDir dir_;
};

// The run stops at the hunk as at a read error: status 1, the existing
// output as it was, no temporary left.
TEST_P(DamagedChd, EndsTheRunAndKeepsTheExistingOutput) {
  for (const char* mode : {"-cue2raw", "-cue2mpg", "-cue2dat"}) {
    SCOPED_TRACE(mode);
    std::filesystem::create_directories(dir_ / "out");
    WriteText(dir_ / "out/movie.old", "what the user had");
    const std::string output = std::string("out/movie.") + (mode[5] == 'r' ? "raw" : mode[5] == 'm' ? "mpg" : "dat");
    std::filesystem::copy_file(dir_ / "out/movie.old", dir_ / output, std::filesystem::copy_options::overwrite_existing);
    const RunResult run = RunSorvela({mode, Track(GetParam().row), "disc.chd", output}, dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(NamesTheDamage(run.out)) << run.out;
    EXPECT_EQ(ReadFile(dir_ / output), ReadFile(dir_ / "out/movie.old"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"), {}), 2) << "a temporary was left";
    std::filesystem::remove_all(dir_ / "out");
  }
}

// Under -track## only the row's hunks are decoded: the other rows convert.
TEST_P(DamagedChd, OtherRowsConvertUnderTrack) {
  for (int row = 1; row <= 4; ++row) {
    if (row == GetParam().row) continue;
    const RunResult run = RunSorvela({"-cue2raw", Track(row), "disc.chd", "out"}, dir_.path());
    EXPECT_EQ(run.status, 0) << row << "\n" << run.out;
  }
  const RunResult whole = RunSorvela({"-cue2raw", "disc.chd", "out"}, dir_.path());
  EXPECT_EQ(whole.status, 1);
  EXPECT_TRUE(NamesTheDamage(whole.out)) << whole.out;
}

INSTANTIATE_TEST_SUITE_P(Hunks, DamagedChd, testing::ValuesIn(DamageTable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A CHD whose data does not match the raw SHA-1 of its header (a byte of
// the field changed): a run over the whole disc, which decodes every hunk
// in order, ends at its last sector, the last row's existing file as it
// was; a run of one row cannot tell. With hunks of one frame the last two
// hunks hold only the padding of the last track, which no row reads; they
// are checked all the same.
class ChdWithWrongSha1 : public testing::TestWithParam<const char*> {};

TEST_P(ChdWithWrongSha1, EndsAWholeDiscRun) {
  SKIP_WITHOUT_CHDMAN();
  ScratchDir dir;
  std::string sheet;
  ASSERT_NO_FATAL_FAILURE(sheet = WriteChdDisc(ChdDisc::Sample, dir.path(), "disc"));
  ASSERT_TRUE(CreateChd(dir.path(), sheet, "disc.chd", GetParam()));
  Bytes chd = ReadFile(dir / "disc.chd");
  constexpr std::size_t RawSha1Offset = 64;
  chd.at(RawSha1Offset) ^= 0x01;
  WriteFile(dir / "disc.chd", chd);
  std::filesystem::create_directories(dir / "out");
  WriteText(dir / "out/t04.raw", "what the user had");
  for (const char* mode : {"-cue2raw", "-cue2mpg"}) {
    const RunResult run = RunSorvela({mode, "disc.chd", "out/t"}, dir.path());
    EXPECT_EQ(run.status, 1) << mode;
    EXPECT_TRUE(run.out.ends_with("\nError in CHD image!  disc.chd: the data does not match the SHA-1 its header records.\n"))
        << run.out;
  }
  const Bytes kept = ReadFile(dir / "out/t04.raw");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "what the user had");
  EXPECT_EQ(RunSorvela({"-cue2raw", "-track4", "disc.chd", "out/t"}, dir.path()).status, 0);
}

INSTANTIATE_TEST_SUITE_P(HunkSizes, ChdWithWrongSha1, testing::Values("", "-hs 2448"),
                         [](const auto& info) { return std::string(*info.param ? "OneFrameHunks" : "DefaultHunks"); });

}  // namespace

namespace {

// However many threads decode the hunks (SORVELA_THREADS; a value that is
// not a number from 1 on counts as unset), the files are the same.
TEST(ChdImage, EveryThreadCountWritesTheSameFiles) {
  SKIP_WITHOUT_CHDMAN();
  ScratchDir dir;
  std::string sheet;
  ASSERT_NO_FATAL_FAILURE(sheet = WriteChdDisc(ChdDisc::AudioVideo, dir.path(), "disc"));
  ASSERT_TRUE(CreateChd(dir.path(), sheet, "disc.chd", "-hs 4896"));
  const Conversion reference = Convert({"-cue2raw", "disc.chd"}, dir, "default");
  ASSERT_EQ(reference.run.status, 0) << reference.run.out;
  for (const char* threads : {"1", "2", "3", "0", "many"}) {
    const std::string folder = std::string("threads-") + threads;
    std::filesystem::create_directories(dir / folder);
    const RunResult run = RunSorvela({"-cue2raw", "disc.chd", folder + "/out"}, dir.path(),
                                     {"/usr/bin/env", std::string("SORVELA_THREADS=") + threads});
    EXPECT_EQ(run.status, 0) << threads << "\n" << run.out;
    Outputs outputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir / folder))
      outputs.emplace_back(entry.path().filename(), ReadFile(entry.path()));
    std::sort(outputs.begin(), outputs.end());
    EXPECT_TRUE(outputs == reference.outputs) << threads << ": " << Names(outputs);
  }
}

}  // namespace
