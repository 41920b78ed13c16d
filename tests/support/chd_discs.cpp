/*
 * Puts a CUE sheet and BIN into a folder and runs chdman on them, packing them into a CHD or
 * writing a CHD back out as a sheet and BIN. WriteChdDisc comes first: it authors, copies or
 * synthesises the disc and returns the sheet's name, which CreateChd takes relative to the same
 * folder. ExtractChd goes the other way, from a CHD to a new sheet. The calls share nothing but
 * the files in that folder.
 */
#include "tests/support/chd_discs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/authored_discs.h"
#include "tests/support/external_tools.h"
#include "tests/support/fixtures.h"

namespace {

constexpr int SectorSize = 2352;
// A stereo sample is two 16-bit values, 4 bytes, so a sector holds 588 of them.
constexpr int SamplesPerSector = SectorSize / 4;
// The sample disc's BIN: 1345 sectors in three tracks.
constexpr int SampleSectors = 1345;
constexpr int PregapSectors = 150;
constexpr int ToneSectors = 300;
constexpr int LastTrackSectors = 301;  // not a whole number of 4-frame groups

// Minutes, seconds and frames as a CUE sheet counts them, 75 frames a second: sector 1345 gives
// 00:17:70.
std::string Time(int sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return text;
}

// `sectors` of a stereo tone, little-endian as in a BIN. Every sample's high
// byte lies in 0x20..0x5F, so no two zero bytes follow each other and no
// MPEG start code can appear.
Bytes Tone(int sectors, double frequency) {
  Bytes audio;
  const int samples = sectors * SamplesPerSector;
  for (int n = 0; n < samples; ++n) {
    const double phase = 2 * 3.14159265358979 * frequency * n / 44100;
    // 0x4000 plus or minus 7000 stays within 0x24A8..0x5B58, which is what bounds the high byte.
    const auto left = static_cast<std::uint16_t>(0x4000 + std::lround(7000 * std::sin(phase)));
    const auto right = static_cast<std::uint16_t>(0x4000 + std::lround(7000 * std::cos(phase / 2)));
    for (std::uint16_t sample : {left, right}) audio.insert(audio.end(), {static_cast<std::uint8_t>(sample), static_cast<std::uint8_t>(sample >> 8)});
  }
  return audio;
}

void WriteAudioVideoDisc(const std::string& dir, const std::string& name) {
  const Bytes sample = ReadFile(std::string(SORVELA_SAMPLE_DIR) + "/sample.bin");
  // The sheet's times below count on this length; a sample of another size would shift the audio
  // away from its INDEX lines.
  ASSERT_EQ(sample.size(), std::size_t{SampleSectors} * SectorSize);
  WriteFile(dir + "/" + name + ".bin",
            Concat({sample, Tone(PregapSectors, 220), Tone(ToneSectors, 440), Tone(LastTrackSectors, 660)}));
  // Track 4 has its pregap in the BIN, while track 5's PREGAP line takes up no sectors there: its
  // INDEX 01 follows the first tone directly, at sector 1795.
  const int track4 = SampleSectors, track5 = SampleSectors + PregapSectors + ToneSectors;
  WriteText(dir + "/" + name + ".cue",
            "FILE \"" + name + ".bin\" BINARY\n"
            "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
            "  TRACK 02 MODE2/2352\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n"
            "  TRACK 03 MODE2/2352\n    INDEX 00 00:09:72\n    INDEX 01 00:11:72\n"
            "  TRACK 04 AUDIO\n    INDEX 00 " + Time(track4) + "\n    INDEX 01 " + Time(track4 + PregapSectors) + "\n"
            "  TRACK 05 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 " + Time(track5) + "\n");
}

}  // namespace

bool CanMakeChds() { return Installed("chdman"); }

std::string WriteChdDisc(ChdDisc disc, const std::string& dir, const std::string& name) {
  const std::string sheet = name + ".cue";
  switch (disc) {
    case ChdDisc::Items: {
      const std::string folder = dir + "/authoring";
      std::filesystem::create_directories(folder);
      AuthoredDisc authored;
      AuthorDisc(AuthoredKind::VideoCd2, folder, authored);
      // A fatal failure only returns from AuthorDisc itself, so this check keeps the copy below
      // from reading files that were never made.
      if (testing::Test::HasFatalFailure()) return sheet;
      std::filesystem::copy_file(folder + "/disc.bin", dir + "/" + name + ".bin");
      const Bytes text = ReadFile(folder + "/disc.cue");
      std::string cue(text.begin(), text.end());
      cue.replace(cue.find("disc.bin"), 8, name + ".bin");
      WriteText(dir + "/" + sheet, cue);
      break;
    }
    case ChdDisc::Sample: {
      std::filesystem::copy_file(std::string(SORVELA_SAMPLE_DIR) + "/sample.bin", dir + "/" + name + ".bin");
      const Bytes text = ReadFile(std::string(SORVELA_SAMPLE_DIR) + "/sample.cue");
      std::string cue(text.begin(), text.end());
      cue.replace(cue.find("sample.bin"), 10, name + ".bin");
      WriteText(dir + "/" + sheet, cue);
      break;
    }
    case ChdDisc::AudioVideo:
      WriteAudioVideoDisc(dir, name);
      break;
  }
  return sheet;
}

testing::AssertionResult CreateChd(const std::string& dir, const std::string& sheet, const std::string& chd,
                                   const std::string& options) {
  // The options stay unquoted so that one string can carry several arguments.
  return RunTool("chdman createcd -i '" + sheet + "' -o '" + chd + "' " + options, dir);
}

testing::AssertionResult ExtractChd(const std::string& dir, const std::string& chd, const std::string& cue) {
  return RunTool("chdman extractcd -i '" + chd + "' -o '" + cue + "'", dir);
}
