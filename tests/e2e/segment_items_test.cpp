// -items on Video CDs that the tests author with vcdxbuild: each segment
// play item comes out byte for byte as the clip it was made from and as
// vcdxrip writes it, from every image layout the disc conversions read; the
// listing shows the items and the entry points; a Video CD 1.1 has none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/authored_discs.h"
#include "tests/support/disc_images.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/same_bytes.h"

namespace {

std::string ItemName(const std::string& base, int number, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-item%04d.%s", base.c_str(), number, extension);
  return name;
}

RunResult Convert(const std::vector<std::string>& args, const std::string& dir) {
  RunResult run = RunSorvela(args, dir);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  return run;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The sheet without its INDEX 02 and later lines, as other tools write it.
std::string WithoutChapterLines(const std::string& sheet) {
  std::istringstream lines(sheet);
  std::string kept, line;
  while (std::getline(lines, line)) {
    const std::size_t index = line.find("INDEX ");
    if (index == std::string::npos || line.compare(index + 6, 2, "00") == 0 || line.compare(index + 6, 2, "01") == 0)
      kept += line + "\n";
  }
  return kept;
}

// The tracks of a one-file sheet as the image builders take them.
std::vector<DiscTrack> TracksOfSheet(const std::string& sheet, std::size_t binSize) {
  std::vector<DiscTrack> tracks;
  std::istringstream lines(sheet);
  std::string word;
  while (lines >> word) {
    if (word == "TRACK") tracks.push_back({-1, -1, 0});
    if (word != "INDEX") continue;
    int index, minutes, seconds, frames;
    char colon;
    lines >> index >> minutes >> colon >> seconds >> colon >> frames;
    const int sector = (minutes * 60 + seconds) * 75 + frames;
    if (index == 0) tracks.back().index0 = sector;
    if (index == 1) tracks.back().index1 = sector;
  }
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].index0 < 0) tracks[i].index0 = tracks[i].index1;
    tracks[i].end = i + 1 < tracks.size() ? tracks[i + 1].index0 : static_cast<int>(binSize / 2352);
  }
  return tracks;
}

// The same disc as a one-file sheet of 2336-byte sectors.
void WriteHeaderlessSheet(const std::string& dir, const Bytes& bin, const std::string& sheet) {
  Bytes stripped;
  for (std::size_t offset = 0; offset < bin.size(); offset += 2352)
    stripped.insert(stripped.end(), bin.begin() + offset + 16, bin.begin() + offset + 2352);
  WriteFile(dir + "/short.bin", stripped);
  WriteText(dir + "/short.cue", ReplaceAll(ReplaceAll(sheet, "MODE2/2352", "MODE2/2336"), "disc.bin", "short.bin"));
}

std::string CueTime(int sectors) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", sectors / 4500, sectors / 75 % 60, sectors % 75);
  return time;
}

// The same disc as one file per track, as rippers write it: each pregap at
// the start of its track's file, or (`pregapsBefore`) at the end of the
// file before it, with its INDEX 00 line above the next FILE line.
void WriteFilePerTrackSheet(const std::string& dir, const Bytes& bin, const std::vector<DiscTrack>& tracks,
                            bool pregapsBefore, const std::string& sheetName) {
  std::string sheet;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& track = tracks[i];
    const bool last = i + 1 == tracks.size();
    const int start = pregapsBefore ? track.index1 : track.index0;
    const int end = pregapsBefore && !last ? tracks[i + 1].index1 : track.end;
    const std::string name = sheetName + std::to_string(i + 1) + ".bin";
    WriteFile(dir + "/" + name, Slice(bin, std::size_t(start) * 2352, std::size_t(end - start) * 2352));
    sheet += "FILE \"" + name + "\" BINARY\n";
    if (!pregapsBefore || i == 0) sheet += "  TRACK " + std::to_string(i + 1) + " MODE2/2352\n";
    if (start < track.index1) sheet += "    INDEX 00 00:00:00\n";
    sheet += "    INDEX 01 " + CueTime(track.index1 - start) + "\n";
    if (!pregapsBefore || last) continue;
    sheet += "  TRACK " + std::to_string(i + 2) + " MODE2/2352\n";
    if (tracks[i + 1].index0 < tracks[i + 1].index1) sheet += "    INDEX 00 " + CueTime(tracks[i + 1].index0 - start) + "\n";
  }
  WriteText(dir + "/" + sheetName + ".cue", sheet);
}

// Every image layout of the same disc, each input as the command line names it.
std::vector<std::string> WriteLayouts(const AuthoredDisc& disc, const std::string& dir) {
  const Bytes bin = ReadFile(dir + "/disc.bin");
  const std::string sheet = Text(ReadFile(disc.sheet));
  const std::vector<DiscTrack> tracks = TracksOfSheet(sheet, bin.size());
  WriteText(dir + "/plain.cue", WithoutChapterLines(sheet));
  WriteHeaderlessSheet(dir, bin, sheet);
  WriteFilePerTrackSheet(dir, bin, tracks, false, "files");
  WriteFilePerTrackSheet(dir, bin, tracks, true, "ripped");
  WriteFile(dir + "/dao.nrg", NeroDaoImageOf(bin, tracks, NeroFooter::V2));
  WriteFile(dir + "/tao.nrg", NeroTaoImageOf(bin, tracks));
  WriteText(dir + "/clone.ccd", CloneCdTextOf(tracks));
  WriteFile(dir + "/clone.img", bin);
  return {"disc.cue", "plain.cue", "short.cue", "files.cue", "ripped.cue", "dao.nrg", "tao.nrg", "clone.ccd"};
}

class AuthoredDiscs : public testing::TestWithParam<AuthoredKind> {};

// vcdxrip's item files are the authored clips; Sorvela's are too, from
// every layout of the disc.
TEST_P(AuthoredDiscs, EveryLayoutGivesEachItemAsAuthoredAndAsVcdxripWritesIt) {
  SKIP_WITHOUT_AUTHORING_TOOLS();
  ScratchDir dir;
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(GetParam(), dir.path(), disc));
  std::filesystem::create_directory(dir / "rip");
  ASSERT_TRUE(RunTool("vcdxrip --nosequences --nofiles -c ../disc.cue", dir / "rip"));
  for (const std::string& input : WriteLayouts(disc, dir.path())) {
    std::filesystem::create_directory(dir / "out");
    Convert({"-cue2mpg", "-items", "../" + input, "movie"}, dir / "out");
    for (const AuthoredItem& item : disc.items) {
      const Bytes clip = ReadFile(dir / item.clip);
      EXPECT_SAME_BYTES(ReadFile(dir / ("out/" + ItemName("movie", item.number, "mpg"))), clip) << input << " " << item.clip;
      char ripped[32];
      std::snprintf(ripped, sizeof ripped, "rip/item%04d.mpg", item.number);
      EXPECT_SAME_BYTES(ReadFile(dir / ripped), clip) << item.clip;
    }
    std::filesystem::remove_all(dir / "out");
  }
}

// A DAT file of an item holds its sectors behind the header; dat2mpg of it
// gives the clip back, and cue2raw writes the same sectors bare.
TEST_P(AuthoredDiscs, DatAndRawItemFilesHoldTheItemsSectors) {
  SKIP_WITHOUT_AUTHORING_TOOLS();
  ScratchDir dir;
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(GetParam(), dir.path(), disc));
  Convert({"-cue2dat", "-items", disc.sheet, "avseq"}, dir.path());
  Convert({"-cue2raw", "-items", disc.sheet, "track"}, dir.path());
  for (const AuthoredItem& item : disc.items) {
    const std::string dat = ItemName("avseq", item.number, "dat");
    Convert({"-dat2mpg", dat, "back"}, dir.path());
    EXPECT_SAME_BYTES(ReadFile(dir / "back.mpg"), ReadFile(dir / item.clip)) << dat;
    const Bytes raw = ReadFile(dir / ItemName("track", item.number, "raw"));
    const Bytes datFile = ReadFile(dir / dat);
    EXPECT_SAME_BYTES(datFile, Concat({DatHeaderFor(datFile.size()), raw})) << dat;
    EXPECT_EQ(raw.size() % 2352, 0u);
  }
}

// The entry points vcdxbuild made are the INDEX 01 and INDEX 02 lines of
// its sheet: each is listed at the sheet's time, in the row of that line.
std::string EntriesOfSheet(const std::string& sheet) {
  std::string listed = " Entry #     mm:ss.ff     Track     Row\n";
  std::istringstream lines(sheet);
  std::string word;
  int track = 0, row = -1, entry = 0;
  while (lines >> word) {
    if (word == "TRACK") lines >> track;
    if (word != "INDEX") continue;
    int index;
    std::string time;
    lines >> index >> time;
    ++row;
    if (track < 2 || index < 1) continue;
    char line[64];
    std::snprintf(line, sizeof line, "    %-3d      %s.%s     %02d        %d\n", ++entry, time.substr(0, 5).c_str(),
                  time.substr(6, 2).c_str(), track, row);
    listed += line;
  }
  return listed + "\n";
}

// The items of the Video CD 2.0 from sector 225 on, one segment each 150
// sectors, as long as the clips they were made from.
TEST(AuthoredDisc, VideoCd2ListsItsItemsAndEntryPoints) {
  SKIP_WITHOUT_AUTHORING_TOOLS();
  ScratchDir dir;
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(AuthoredKind::VideoCd2, dir.path(), disc));
  RunResult run = Convert({"-cue2mpg", "-items", disc.sheet, "movie"}, dir.path());
  const std::size_t motion = ReadFile(dir / "motion.mpg").size() / 2324;
  const std::size_t still = ReadFile(dir / "still.mpg").size() / 2324;
  const std::size_t hires = ReadFile(dir / "hires.mpg").size() / 2324;
  char items[640];
  std::snprintf(items, sizeof items,
                " Item #      mm:ss.ff     Length               LBA Start        LBA End      Content\n"
                "    0001     00:03.00     %6zu sectors       %9zu      %9zu      motion, PAL, stereo\n"
                "    0003     00:07.00     %6zu sectors       %9zu      %9zu      still, PAL, no audio\n"
                "    0004     00:09.00     %6zu sectors       %9zu      %9zu      high-resolution still, PAL, no audio\n\n",
                motion, std::size_t{225} * 2352, (225 + motion) * 2352, still, std::size_t{525} * 2352,
                (525 + still) * 2352, hires, std::size_t{675} * 2352, (675 + hires) * 2352);
  const std::string listing = std::string(items) + EntriesOfSheet(Text(ReadFile(disc.sheet)));
  EXPECT_NE(run.out.find(ListingHeading), std::string::npos);
  EXPECT_NE(run.out.find("\n\n" + listing + "\xFE                 Track 1 -> searching \r"), std::string::npos)
      << run.out;
}

// A Video CD 1.1 holds no segment play items: the run writes what it
// writes without -items and lists the entry points below one line more.
TEST(AuthoredDisc, VideoCd11HoldsNoItems) {
  SKIP_WITHOUT_AUTHORING_TOOLS();
  ScratchDir dir;
  AuthoredDisc disc;
  ASSERT_NO_FATAL_FAILURE(AuthorDisc(AuthoredKind::VideoCd11, dir.path(), disc));
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  RunResult with = Convert({"-cue2mpg", "-items", "../disc.cue", "movie"}, dir / "a");
  RunResult without = Convert({"-cue2mpg", "../disc.cue", "movie"}, dir / "b");
  const std::string lines = " No segment play items: the disc's INFO record lists none.\n\n" +
                            EntriesOfSheet(Text(ReadFile(disc.sheet)));
  const std::size_t at = without.out.find("\n\n", without.out.find(ListingHeading)) + 2;
  EXPECT_EQ(with.out, without.out.substr(0, at) + lines + without.out.substr(at));
  for (const auto& entry : std::filesystem::directory_iterator(dir / "b"))
    EXPECT_SAME_BYTES(ReadFile(dir / ("a/" + entry.path().filename().string())), ReadFile(entry.path())) << entry.path();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "a"), {}),
            std::distance(std::filesystem::directory_iterator(dir / "b"), {}));
}

INSTANTIATE_TEST_SUITE_P(Discs, AuthoredDiscs, testing::Values(AuthoredKind::VideoCd2, AuthoredKind::SuperVideoCd),
                         [](const auto& info) { return std::string(AuthoredKindName(info.param)); });

}  // namespace
