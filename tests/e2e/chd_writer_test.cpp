// The CHD images the tests write themselves are what chdman reads: for the
// layouts chdman 0.251 knows (v5 cdzl, with the map's types one by one or in
// runs, v5 without a codec, v4 and v3 zlib), its verify accepts every CRC and
// SHA-1, and extractcd gives back the BIN the image was written from and the
// sheet of chdman's own CHD of the disc. The discs: the sample Video CD, and
// a data track with two audio tracks (silence, a tone and noise; a pregap
// held and one not), which gives self-referring and mini hunks, and a track
// of noise with a stretch repeated, which gives stored hunks and copies of
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "tests/support/authored_discs.h"
#include "tests/support/chd_discs.h"
#include "tests/support/chd_samples.h"
#include "tests/support/chd_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Samples = SORVELA_SHARED_SAMPLES;

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What `chdman info -v` says of the file, from its first line on.
std::string ChdmanInfo(const ScratchDir& dir, const std::string& chd) {
  EXPECT_TRUE(RunTool("sh -c 'chdman info -v -i " + chd + " > " + chd + ".info'", dir.path()));
  return TextOf(ReadFile(dir / (chd + ".info")));
}

// The digest after `key` at the start of a line.
std::string DigestAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n" + key);
  return at == std::string::npos ? "" : text.substr(text.find_first_not_of(' ', at + 1 + key.size()), 40);
}

struct WrittenLayout {
  const char* name;
  ChdLayout layout;
  int hunkFrames;
  bool storeSome = false;  // every third hunk stored as it is
  bool typeRuns = false;   // the v5 map's types coded as runs
};

ChdFileModel WrittenImage(const Bytes& bin, const std::string& sheet, const WrittenLayout& written) {
  const std::vector<ChdDiscTrack> tracks = ChdTracksOfSheet(sheet, bin.size());
  ChdFileModel image = ChdOf(bin, tracks, written.layout, written.hunkFrames);
  const Bytes logical = ChdLogicalData(bin, tracks);
  if (written.storeSome) StoreChdHunks(image, logical, 3);
  image.typeRuns = written.typeRuns;
  return image;
}

// Puts disc.cue and disc.bin of the disc into `dir`.
using DiscMaker = void (*)(const ScratchDir& dir);

void SampleDisc(const ScratchDir& dir) { WriteChdDisc(ChdDisc::Sample, dir.path(), "disc"); }

void AudioDisc(const ScratchDir& dir) {
  ASSERT_TRUE(RunTool("chdman extractcd -i " + Samples + "/chd/av_cdfl.chd -o disc.cue -ob disc.bin", dir.path()));
}

void NoiseDisc(const ScratchDir& dir) {
  std::mt19937 noise(21);
  Bytes bin(200 * 2352);
  for (std::uint8_t& byte : bin) byte = static_cast<std::uint8_t>(noise());
  std::copy_n(bin.begin(), 16 * 2352, bin.begin() + 16 * 2352);  // hunks 2 and 3 repeat 0 and 1
  WriteFile(dir / "disc.bin", bin);
  WriteText(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
}

class ChdWriterTest : public testing::TestWithParam<std::tuple<WrittenLayout, DiscMaker>> {};

TEST_P(ChdWriterTest, ChdmanReadsTheDiscBack) {
  if (std::get<1>(GetParam()) == AudioDisc) {
    SKIP_WITHOUT_CHD_SAMPLES();
  }
  if (!CanMakeChds()) GTEST_SKIP() << "chdman is not installed";
  const auto& [written, makeDisc] = GetParam();
  ScratchDir dir;
  makeDisc(dir);
  const Bytes bin = ReadFile(dir / "disc.bin");
  const std::string sheet = TextOf(ReadFile(dir / "disc.cue"));
  WriteFile(dir / "written.chd", ChdBytes(WrittenImage(bin, sheet, written)));
  ASSERT_TRUE(RunTool("chdman createcd -i disc.cue -o chdman.chd", dir.path()));
  EXPECT_TRUE(RunTool("chdman verify -i written.chd", dir.path()));
  // Both sheets name written.bin; the second extraction replaces chdman's BIN.
  ASSERT_TRUE(RunTool("chdman extractcd -i chdman.chd -o chdman.cue -ob written.bin", dir.path()));
  ASSERT_TRUE(RunTool("chdman extractcd -i written.chd -o written.cue -ob written.bin -f", dir.path()));
  EXPECT_TRUE(ReadFile(dir / "written.bin") == bin) << "the BIN extracted from written.chd differs";
  // Same data, same track metadata: the same overall SHA-1 (v3 records the raw one).
  const std::string info = ChdmanInfo(dir, "written.chd"), theirs = ChdmanInfo(dir, "chdman.chd");
  const bool v3 = written.layout == ChdLayout::V3Zlib;
  EXPECT_EQ(DigestAfter(info, v3 ? "SHA1:" : "Data SHA1:"), DigestAfter(theirs, "Data SHA1:")) << info;
  if (!v3) {
    EXPECT_EQ(DigestAfter(info, "SHA1:"), DigestAfter(theirs, "SHA1:")) << info;
  }
  EXPECT_EQ(TextOf(ReadFile(dir / "written.cue")), TextOf(ReadFile(dir / "chdman.cue")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChdWriterTest,
                         testing::Combine(testing::Values(WrittenLayout{"V5Cdzl", ChdLayout::V5Cdzl, 8},
                                                          WrittenLayout{"V5CdzlLargeHunks", ChdLayout::V5Cdzl, 27},
                                                          WrittenLayout{"V5CdzlStored", ChdLayout::V5Cdzl, 8, true},
                                                          WrittenLayout{"V5CdzlTypeRuns", ChdLayout::V5Cdzl, 8, true, true},
                                                          WrittenLayout{"V5None", ChdLayout::V5None, 8},
                                                          WrittenLayout{"V4Zlib", ChdLayout::V4Zlib, 8},
                                                          WrittenLayout{"V4ZlibStored", ChdLayout::V4Zlib, 8, true},
                                                          WrittenLayout{"V3Zlib", ChdLayout::V3Zlib, 2}),
                                          testing::Values(SampleDisc, AudioDisc, NoiseDisc)),
                         [](const auto& info) {
                           const DiscMaker disc = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) +
                                  (disc == SampleDisc ? "SampleDisc" : disc == AudioDisc ? "AudioDisc" : "NoiseDisc");
                         });

}  // namespace
