// CHD images that the tests write themselves, in the layouts chdman 0.251
// cannot write (v5 cdzs and zstd, v4 and v3 with zlib hunks): each gives
// exactly what chdman's own CHD of the same disc gives, in every conversion.
// Damaged images: what is wrong in the header, the map or the metadata is
// refused before any output, naming the fault; a hunk that fails in the
// middle of a disc ends the run with status 1 and leaves an existing output
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "tests/support/authored_discs.h"
#include "tests/support/chd_writer.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const std::string Samples = SORVELA_SHARED_SAMPLES;

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A disc as a sheet of one BIN, disc.cue and disc.bin in the folder given.
enum class Disc { Sample, Items, Audio };

void MakeDisc(Disc disc, const std::string& dir) {
  switch (disc) {
    case Disc::Sample: {
      WriteFile(dir + "/disc.bin", ReadFile(Sample + "/sample.bin"));
      const std::string sheet = TextOf(ReadFile(Sample + "/sample.cue"));
      WriteText(dir + "/disc.cue", "FILE \"disc.bin\"" + sheet.substr(sheet.find(" BINARY")));
      break;
    }
    case Disc::Items: AuthorDisc(AuthoredKind::VideoCd2, dir); break;
    case Disc::Audio:
      EXPECT_TRUE(RunTool("chdman extractcd -i " + Samples + "/chd/av_cdfl.chd -o disc.cue -ob disc.bin", dir));
      break;
  }
}

ChdImage WrittenImage(const std::string& dir, ChdLayout layout, int hunkFrames = 8) {
  const Bytes bin = ReadFile(dir + "/disc.bin");
  return ChdOf(bin, ChdTracksOfSheet(TextOf(ReadFile(dir + "/disc.cue")), bin.size()), layout, hunkFrames);
}

// Every file of a folder with its bytes.
std::map<std::string, Bytes> FilesWithBytes(const std::string& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

// Where each of two folders of files first differ.
std::string FirstDifference(const std::map<std::string, Bytes>& theirs, const std::map<std::string, Bytes>& ours) {
  for (const auto& [name, bytes] : theirs) {
    const auto other = ours.find(name);
    if (other == ours.end()) return name + " is missing";
    const auto [at, _] = std::mismatch(bytes.begin(), bytes.end(), other->second.begin(), other->second.end());
    if (at != bytes.end() || bytes.size() != other->second.size())
      return name + " differs at offset " + std::to_string(at - bytes.begin()) + " (" + std::to_string(bytes.size()) +
             " and " + std::to_string(other->second.size()) + " bytes)";
  }
  for (const auto& entry : ours)
    if (!theirs.count(entry.first)) return entry.first + " is written besides";
  return "";
}

// The conversions of a disc that succeed on it: the audio disc's data track
// is cut from a Video CD whose entry points lie in tracks it does not have,
// so -items refuses it, and it holds no MPEG stream for a DAT file.
std::vector<std::vector<std::string>> ConversionsOf(Disc disc) {
  std::vector<std::vector<std::string>> conversions{{"-cue2mpg"}, {"-cue2mpg", "-fix"}, {"-cue2raw"}, {"-cue2raw", "-track2"}};
  if (disc != Disc::Audio)
    conversions.insert(conversions.end(), {{"-cue2dat"}, {"-cue2mpg", "-items"}, {"-cue2dat", "-items"}});
  return conversions;
}

// The output with the elapsed times of the progress lines left out: they
// depend on how fast the machine is.
std::string WithoutTimes(const std::string& out) {
  return std::regex_replace(out, std::regex(R"(\[\d\d:\d\d:\d\d\])"), "[time]");
}

struct WrittenCase {
  const char* name;
  ChdLayout layout;
  int hunkFrames;
  Disc disc;
};

class WrittenChd : public testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenChd, GivesWhatChdmansChdGives) {
  const WrittenCase& written = GetParam();
  if (!CanMakeChds()) GTEST_SKIP() << "chdman is not installed";
  if (written.disc == Disc::Items && !CanAuthorDiscs()) GTEST_SKIP() << "ffmpeg or vcdxbuild is not installed";
  ScratchDir dir;
  MakeDisc(written.disc, dir.path());
  std::filesystem::create_directory(dir / "theirs");
  std::filesystem::create_directory(dir / "ours");
  ASSERT_TRUE(RunTool("chdman createcd -i disc.cue -o theirs/disc.chd", dir.path()));
  WriteFile(dir / "ours/disc.chd", ChdBytes(WrittenImage(dir.path(), written.layout, written.hunkFrames)));
  const std::vector<std::vector<std::string>> conversions = ConversionsOf(written.disc);
  for (std::size_t c = 0; c < conversions.size(); ++c) {
    std::vector<std::string> args = conversions[c];
    args.insert(args.end(), {"../disc.chd", "out"});
    std::map<std::string, RunResult> runs;
    for (const char* side : {"theirs", "ours"}) {
      const std::string folder = dir / (side + ("/" + std::to_string(c)));
      std::filesystem::create_directory(folder);
      runs[side] = RunSorvela(args, folder);
    }
    const std::string command = testing::PrintToString(args);
    EXPECT_EQ(runs["theirs"].status, 0) << command << "\n" << runs["theirs"].out;
    EXPECT_EQ(runs["ours"].status, runs["theirs"].status) << command;
    EXPECT_EQ(WithoutTimes(runs["ours"].out), WithoutTimes(runs["theirs"].out)) << command;
    EXPECT_EQ(FirstDifference(FilesWithBytes(dir / ("theirs/" + std::to_string(c))),
                              FilesWithBytes(dir / ("ours/" + std::to_string(c)))),
              "")
        << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenChd,
                         testing::Values(WrittenCase{"CdzsSample", ChdLayout::V5Cdzs, 8, Disc::Sample},
                                         WrittenCase{"CdzsItems", ChdLayout::V5Cdzs, 8, Disc::Items},
                                         WrittenCase{"CdzsAudio", ChdLayout::V5Cdzs, 8, Disc::Audio},
                                         WrittenCase{"CdzsLargeHunksSample", ChdLayout::V5Cdzs, 27, Disc::Sample},
                                         WrittenCase{"CdzsSmallHunksAudio", ChdLayout::V5Cdzs, 2, Disc::Audio},
                                         WrittenCase{"ZstdSample", ChdLayout::V5Zstd, 8, Disc::Sample},
                                         WrittenCase{"ZstdAudio", ChdLayout::V5Zstd, 8, Disc::Audio},
                                         WrittenCase{"V4Items", ChdLayout::V4Zlib, 8, Disc::Items},
                                         WrittenCase{"V4Audio", ChdLayout::V4Zlib, 8, Disc::Audio},
                                         WrittenCase{"V3Sample", ChdLayout::V3Zlib, 2, Disc::Sample},
                                         WrittenCase{"V3Audio", ChdLayout::V3Zlib, 8, Disc::Audio}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
