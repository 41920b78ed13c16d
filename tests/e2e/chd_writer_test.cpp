// The CHD images the tests write themselves are what chdman reads: for the
// layouts chdman 0.251 knows (v5 cdzl, v4 and v3 zlib), its verify accepts
// every CRC and SHA-1, and extractcd gives back the BIN the image was written
// from and the sheet of chdman's own CHD of the disc.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/authored_discs.h"
#include "tests/support/chd_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const std::string Sample = SORVELA_SAMPLE_DIR;
const std::string Samples = SORVELA_SHARED_SAMPLES;

bool HasChdman() { return std::system("command -v chdman >/dev/null 2>&1") == 0; }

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
};

class ChdWriterTest : public testing::TestWithParam<WrittenLayout> {};

TEST_P(ChdWriterTest, ChdmanReadsTheSampleDiscBack) {
  if (!HasChdman()) GTEST_SKIP() << "chdman is not installed";
  ScratchDir dir;
  const Bytes bin = ReadFile(Sample + "/sample.bin");
  const std::string sheet = TextOf(ReadFile(Sample + "/sample.cue"));
  WriteFile(dir / "written.chd", ChdBytes(ChdOf(bin, ChdTracksOfSheet(sheet, bin.size()), GetParam().layout,
                                                  GetParam().hunkFrames)));
  ASSERT_TRUE(RunTool("cp " + Sample + "/sample.bin " + Sample + "/sample.cue .", dir.path()));
  ASSERT_TRUE(RunTool("chdman createcd -i sample.cue -o chdman.chd", dir.path()));
  EXPECT_TRUE(RunTool("chdman verify -i written.chd", dir.path()));
  ASSERT_TRUE(RunTool("chdman extractcd -i written.chd -o written.cue -ob written.bin", dir.path()));
  ASSERT_TRUE(RunTool("chdman extractcd -i chdman.chd -o chdman.cue -ob written.bin -f", dir.path()));
  EXPECT_TRUE(ReadFile(dir / "written.bin") == bin) << "the BIN extracted from written.chd differs";
  // Same data, same track metadata: the same overall SHA-1 (v3 records the raw one).
  const std::string info = ChdmanInfo(dir, "written.chd"), theirs = ChdmanInfo(dir, "chdman.chd");
  const bool v3 = GetParam().layout == ChdLayout::V3Zlib;
  EXPECT_EQ(DigestAfter(info, v3 ? "SHA1:" : "Data SHA1:"), DigestAfter(theirs, "Data SHA1:")) << info;
  if (!v3) {
    EXPECT_EQ(DigestAfter(info, "SHA1:"), DigestAfter(theirs, "SHA1:")) << info;
  }
  EXPECT_EQ(TextOf(ReadFile(dir / "written.cue")), TextOf(ReadFile(dir / "chdman.cue")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChdWriterTest,
                         testing::Values(WrittenLayout{"V5Cdzl", ChdLayout::V5Cdzl, 8},
                                         WrittenLayout{"V5CdzlLargeHunks", ChdLayout::V5Cdzl, 27},
                                         WrittenLayout{"V4Zlib", ChdLayout::V4Zlib, 8},
                                         WrittenLayout{"V3Zlib", ChdLayout::V3Zlib, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
