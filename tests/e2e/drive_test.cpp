// The disc in a CD drive, simulated at the system-call boundary (the
// program runs its own code and system calls; only the drive answering
// SG_IO is imagined): every disc the tests author converts from the drive
// exactly as from its CUE/BIN, under each conversion and switch; a damaged,
// missing or unreachable disc gets its message, status and folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <tuple>

#include "tests/support/authored_discs.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/same_bytes.h"
#include "tests/support/simulated_drive.h"

namespace {

constexpr int SectorSize = 2352;
constexpr int SampleSectors = 1345;

enum class TableDisc { VideoCd2, SuperVideoCd, VideoCd11, Sample, AudioVideo, TwoSessions, OneTrack };

const char* TableDiscName(TableDisc disc) {
  switch (disc) {
    case TableDisc::VideoCd2: return "VideoCd2";
    case TableDisc::SuperVideoCd: return "SuperVideoCd";
    case TableDisc::VideoCd11: return "VideoCd11";
    case TableDisc::Sample: return "Sample";
    case TableDisc::AudioVideo: return "AudioVideo";
    case TableDisc::TwoSessions: return "TwoSessions";
    case TableDisc::OneTrack: return "OneTrack";
  }
  return "";
}

bool NeedsAuthoring(TableDisc disc) {
  return disc == TableDisc::VideoCd2 || disc == TableDisc::SuperVideoCd || disc == TableDisc::VideoCd11;
}

// Audio sectors whose bytes count up from `seed`, a pattern no sector
// elsewhere holds.
Bytes AudioSectors(int sectors, int seed) {
  Bytes audio(static_cast<std::size_t>(sectors) * SectorSize);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 2352);
  return audio;
}

std::string TimeOf(int sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return text;
}

const std::string SampleTracks =
    "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
    "  TRACK 02 MODE2/2352\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n"
    "  TRACK 03 MODE2/2352\n    INDEX 00 00:09:72\n    INDEX 01 00:11:72\n";

// disc.cue and disc.bin of the disc in `dir`.
void WriteTableDisc(TableDisc disc, const std::string& dir) {
  const Bytes sample = ReadFile(std::string(SORVELA_SAMPLE_DIR) + "/sample.bin");
  ASSERT_EQ(sample.size(), std::size_t{SampleSectors} * SectorSize);
  switch (disc) {
    case TableDisc::VideoCd2:
    case TableDisc::SuperVideoCd:
    case TableDisc::VideoCd11: {
      AuthoredDisc authored;
      const AuthoredKind kind = disc == TableDisc::VideoCd2       ? AuthoredKind::VideoCd2
                                : disc == TableDisc::SuperVideoCd ? AuthoredKind::SuperVideoCd
                                                                  : AuthoredKind::VideoCd11;
      ASSERT_NO_FATAL_FAILURE(AuthorDisc(kind, dir, authored));
      ASSERT_EQ(authored.sheet, dir + "/disc.cue");
      break;
    }
    case TableDisc::Sample:
      WriteFile(dir + "/disc.bin", sample);
      WriteText(dir + "/disc.cue", "FILE \"disc.bin\" BINARY\n" + SampleTracks);
      break;
    case TableDisc::AudioVideo:
      // An audio track with its pregap in the BIN, one without a pregap, and
      // index points in the second.
      WriteFile(dir + "/disc.bin", Concat({sample, AudioSectors(150, 1), AudioSectors(300, 2), AudioSectors(200, 3)}));
      WriteText(dir + "/disc.cue", "FILE \"disc.bin\" BINARY\n" + SampleTracks + "  TRACK 04 AUDIO\n    INDEX 00 " +
                                       TimeOf(SampleSectors) + "\n    INDEX 01 " + TimeOf(SampleSectors + 150) +
                                       "\n  TRACK 05 AUDIO\n    INDEX 01 " + TimeOf(SampleSectors + 450) +
                                       "\n    INDEX 02 " + TimeOf(SampleSectors + 500) + "\n    INDEX 03 " +
                                       TimeOf(SampleSectors + 501) + "\n");
      break;
    case TableDisc::TwoSessions:
      WriteFile(dir + "/disc.bin", Concat({sample, AudioSectors(150, 4), AudioSectors(400, 5)}));
      WriteText(dir + "/disc.cue", "FILE \"disc.bin\" BINARY\n" + SampleTracks +
                                       "  REM SESSION 02\n  TRACK 04 AUDIO\n    INDEX 00 " + TimeOf(SampleSectors) +
                                       "\n    INDEX 01 " + TimeOf(SampleSectors + 150) + "\n");
      break;
    case TableDisc::OneTrack:
      // A disc of one Mode 2 track, as a CD-i disc is.
      WriteFile(dir + "/disc.bin", sample);
      WriteText(dir + "/disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
      break;
  }
}

using Files = std::vector<std::pair<std::string, Bytes>>;

struct Conversion {
  RunResult run;
  Files files;  // every file of the run's folder, by name
};

Files FilesOf(const std::string& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.emplace_back(entry.path().filename(), ReadFile(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

// Runs `args` and `input` with the output "out", in `folder` (made).
Conversion Convert(std::vector<std::string> args, const std::string& input, const std::string& folder,
                   const std::vector<std::string>& wrapper = {}) {
  std::filesystem::create_directories(folder);
  args.push_back(input);
  args.push_back("out");
  Conversion conversion{RunSorvela(args, folder, wrapper), {}};
  conversion.files = FilesOf(folder);
  return conversion;
}

// The output but its source line, which names the input.
std::string WithoutSourceLine(std::string out) {
  const std::size_t at = out.find("CUE source --> ");
  if (at != std::string::npos) out.erase(at, out.find('\n', at) + 1 - at);
  return out;
}

std::string Names(const Files& files) {
  std::string names;
  for (const auto& [name, bytes] : files) names += name + " ";
  return names;
}

void ExpectSameFiles(const Files& drive, const Files& image) {
  ASSERT_EQ(Names(drive), Names(image));
  for (std::size_t f = 0; f < drive.size(); ++f) EXPECT_SAME_BYTES(drive[f].second, image[f].second) << drive[f].first;
}

const std::vector<std::vector<std::string>> TableConversions{
    {"-cue2raw"}, {"-cue2dat"}, {"-cue2mpg"}, {"-cue2mpg", "-fix"}, {"-cue2raw", "-track2"},
    {"-cue2mpg", "-track2"}, {"-cue2mpg", "-items"}, {"-cue2dat", "-items"}, {"-cue2raw", "-items", "-fix"}};

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += arg + " ";
  return text;
}

class DriveTable : public testing::TestWithParam<TableDisc> {};

// The listing of a two-session disc shows its sessions and the disc times
// of the second, as every image of several sessions lists them; a sheet
// holds no session, so there only the files are compared.
TEST_P(DriveTable, ConvertsAsItsCueAndBin) {
  if (NeedsAuthoring(GetParam())) SKIP_WITHOUT_AUTHORING_TOOLS();
  const ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteTableDisc(GetParam(), dir.path()));
  SimulatedDrive drive(dir / "drive", dir / "disc.cue");
  for (std::size_t c = 0; c < TableConversions.size(); ++c) {
    const std::vector<std::string>& args = TableConversions[c];
    SCOPED_TRACE(Joined(args));
    const std::string run = std::to_string(c);
    const Conversion image = Convert(args, dir / "disc.cue", dir / ("image" + run));
    const Conversion read = Convert(args, drive.Name(), dir / ("read" + run), drive.Wrapper());
    EXPECT_EQ(read.run.status, image.run.status) << read.run.out;
    if (GetParam() != TableDisc::TwoSessions) {
      EXPECT_EQ(WithoutSourceLine(read.run.out), WithoutSourceLine(image.run.out));
    }
    ExpectSameFiles(read.files, image.files);
  }
}

TEST(DriveTable, TwoSessionsAreListedWithTheirDiscTimes) {
  const ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteTableDisc(TableDisc::TwoSessions, dir.path()));
  SimulatedDrive drive(dir / "drive", dir / "disc.cue");
  const Conversion read = Convert({"-cue2raw", "-track5"}, drive.Name(), dir / "read", drive.Wrapper());
  EXPECT_EQ(read.run.status, 0) << read.run.out;
  // The second session's first sector follows the first session's lead-out
  // and its own lead-in, 11,250 sectors after the first session's end.
  EXPECT_EQ(ListingOf(read.run.out), ListingHeading + " SESSION 1\n" + ListingRow(0, "00:00.00", 2352, 0, 705600) +
                                         ListingRow(1, "00:04.00", 2352, 705600, 1058400) +
                                         ListingRow(2, "00:06.00", 2352, 1058400, 1756944) +
                                         ListingRow(3, "00:09.72", 2352, 1756944, 2109744) +
                                         ListingRow(4, "00:11.72", 2352, 2109744, 3163440) + " SESSION 2\n" +
                                         ListingRow(5, "02:47.70", 2352, 3163440, 3516240) +
                                         ListingRow(6, "02:49.70", 2352, 3516240, 4457040) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Discs, DriveTable,
                         testing::Values(TableDisc::VideoCd2, TableDisc::SuperVideoCd, TableDisc::VideoCd11,
                                         TableDisc::Sample, TableDisc::AudioVideo, TableDisc::TwoSessions,
                                         TableDisc::OneTrack),
                         [](const testing::TestParamInfo<TableDisc>& info) { return TableDiscName(info.param); });

// The sample disc in `dir` and the drive holding it.
class DriveFault : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(WriteTableDisc(TableDisc::Sample, dir_.path())); }
  Conversion FromImage(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& cue = "disc.cue") {
    return Convert(args, dir_ / cue, dir_ / folder);
  }
  Conversion FromDrive(const std::vector<std::string>& args, const std::string& folder) {
    return Convert(args, drive_.Name(), dir_ / folder, drive_.Wrapper());
  }
  // What the drive prints for itself in the messages.
  std::string DriveName() const { return drive_.Name(); }

  const ScratchDir dir_;
  SimulatedDrive drive_{dir_ / "drive", dir_ / "disc.cue"};
};

// A sector in track 2's movie (row 2, sectors 450 to 746 of the sample).
constexpr int DamagedSector = 600;

TEST_F(DriveFault, SourceLineNamesTheDrive) {
  drive_.identity = {"ACME", "SUPERDRIVE 52X", "9.9"};
  const Conversion read = FromDrive({"-cue2mpg", "-track2"}, "read");
  EXPECT_EQ(read.run.status, 0) << read.run.out;
  const std::string opening =
      "\nCUE source --> " + DriveName() + " (drive: ACME SUPERDRIVE 52X)\nMPEG destination --> out.mpg\n";
  EXPECT_NE(read.run.out.find(opening), std::string::npos)
      << read.run.out;
}

// A sector that fails a few times reads on a retry, one sector at a time,
// the last tries slower; a drive that keeps one speed reads it all the same.
TEST_F(DriveFault, RetriedSectorGivesItsBytes) {
  const Conversion image = FromImage({"-cue2raw", "-track2"}, "image");
  for (const bool fixedSpeed : {false, true}) {
    SCOPED_TRACE(fixedSpeed ? "fixed speed" : "speed changes");
    drive_.faults.failing = {{DamagedSector, DamagedSector + 1, 5}};
    drive_.faults.fixedSpeed = fixedSpeed;
    const std::string folder = fixedSpeed ? "fixed" : "read";
    const Conversion read = FromDrive({"-cue2raw", "-track2"}, folder);
    EXPECT_EQ(read.run.status, 0) << read.run.out;
    EXPECT_EQ(WithoutSourceLine(read.run.out), WithoutSourceLine(image.run.out));
    ExpectSameFiles(read.files, image.files);
  }
  const std::vector<std::string> log = drive_.Log();
  auto has = [&log](const std::string& start) {
    return std::any_of(log.begin(), log.end(), [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
  };
  // READ CD of sector 600 alone, SET CD SPEED to 4x and back to the fastest.
  EXPECT_TRUE(has("be 00 00 00 02 58 00 00 01 f8 00"));
  EXPECT_TRUE(has("bb 00 02 c0"));
  EXPECT_TRUE(has("bb 00 ff ff"));
}

// The sector that never reads ends the run: the tracks before keep their
// files, the failing track's old file stays as it was, no temporary is left.
TEST_F(DriveFault, SectorThatNeverReadsEndsTheRun) {
  drive_.faults.failing = {{DamagedSector, DamagedSector, -1}};
  const Conversion image = FromImage({"-cue2mpg"}, "image");
  std::filesystem::create_directories(dir_ / "read");
  WriteText(dir_ / "read/out02.mpg", "the movie of an earlier run");
  const Conversion read = FromDrive({"-cue2mpg"}, "read");
  EXPECT_EQ(read.run.status, 1);
  const std::string message = "\nError reading the disc!  " + DriveName() +
                              ": sector 600 (disc time 00:08.00) cannot be read (medium error 03/11/00).\n";
  ASSERT_GE(read.run.out.size(), message.size());
  EXPECT_EQ(read.run.out.substr(read.run.out.size() - message.size()), message) << read.run.out;
  ASSERT_EQ(Names(read.files), "out01.mpg out02.mpg ");
  EXPECT_SAME_BYTES(read.files[0].second, image.files[0].second);
  const std::string old = "the movie of an earlier run";
  EXPECT_EQ(read.files[1].second, Bytes(old.begin(), old.end()));
}

// An empty sector of `mode` at `lba`: silence, or a data sector's sync and
// header and nothing else.
Bytes EmptySector(int lba, std::uint8_t mode) {
  Bytes sector(SectorSize, 0);
  if (mode == 0) return sector;
  std::fill(sector.begin() + 1, sector.begin() + 11, 0xFF);
  const int address = lba + 150;
  const auto bcd = [](int value) { return static_cast<std::uint8_t>(value / 10 * 16 + value % 10); };
  sector[12] = bcd(address / 4500);
  sector[13] = bcd(address / 75 % 60);
  sector[14] = bcd(address % 75);
  sector[15] = mode;
  return sector;
}

// `bin` with the sectors `lbas` made empty sectors of `mode`.
void EmptySectors(Bytes& bin, const std::vector<int>& lbas, std::uint8_t mode) {
  for (const int lba : lbas) {
    const Bytes empty = EmptySector(lba, mode);
    std::copy(empty.begin(), empty.end(), bin.begin() + std::ptrdiff_t{lba} * SectorSize);
  }
}

// Under -fix the sectors that never read are empty sectors of their track,
// as if the image held them so; they are listed by disc time and the run
// ends with status 2.
TEST_F(DriveFault, FixBridgesUnreadSectorsAndEndsWithStatus2) {
  drive_.faults.failing = {{DamagedSector, DamagedSector + 2, -1}, {DamagedSector + 10, DamagedSector + 10, -1}};
  Bytes bin = ReadFile(dir_ / "disc.bin");
  EmptySectors(bin, {DamagedSector, DamagedSector + 1, DamagedSector + 2, DamagedSector + 10}, 2);
  WriteFile(dir_ / "mended.bin", bin);
  WriteText(dir_ / "mended.cue", "FILE \"mended.bin\" BINARY\n" + SampleTracks);
  const std::vector<std::vector<std::string>> conversions{
      {"-cue2mpg", "-fix"}, {"-cue2raw", "-fix"}, {"-cue2dat", "-fix", "-track2"}};
  for (const std::vector<std::string>& args : conversions) {
    SCOPED_TRACE(Joined(args));
    const std::string folder = args[0] + args.back();
    const Conversion image = FromImage(args, "image" + folder, "mended.cue");
    const Conversion read = FromDrive(args, "read" + folder);
    EXPECT_EQ(read.run.status, 2) << read.run.out;
    const std::string report = "\xFE 4 sectors could not be read: 00:08.00-00:08.02, 00:08.10\n\n";
    EXPECT_EQ(WithoutSourceLine(read.run.out), WithoutSourceLine(image.run.out) + report);
    ExpectSameFiles(read.files, image.files);
  }
}

// An unread sector of a Mode 1 track is an empty Mode 1 sector, one of an
// audio track silence.
TEST(DriveModes, UnreadSectorsTakeTheirTracksMode) {
  const ScratchDir dir;
  Bytes data;
  for (int lba = 0; lba < 300; ++lba) {
    Bytes sector = EmptySector(lba, 1);
    std::fill(sector.begin() + 16, sector.begin() + 2064, static_cast<std::uint8_t>(lba));
    data.insert(data.end(), sector.begin(), sector.end());
  }
  const std::string tracks = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n";
  WriteFile(dir / "disc.bin", Concat({data, AudioSectors(300, 9)}));
  WriteText(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n" + tracks);
  Bytes bin = ReadFile(dir / "disc.bin");
  EmptySectors(bin, {100}, 1);
  EmptySectors(bin, {400, 401}, 0);
  WriteFile(dir / "mended.bin", bin);
  WriteText(dir / "mended.cue", "FILE \"mended.bin\" BINARY\n" + tracks);
  SimulatedDrive drive(dir / "drive", dir / "disc.cue");
  drive.faults.failing = {{100, 100, -1}, {400, 401, -1}};
  for (const char* row : {"-track0", "-track1"}) {
    SCOPED_TRACE(row);
    const std::vector<std::string> args{"-cue2raw", "-fix", row};
    const Conversion image = Convert(args, dir / "mended.cue", dir / (std::string("image") + row));
    const Conversion read = Convert(args, drive.Name(), dir / (std::string("read") + row), drive.Wrapper());
    EXPECT_EQ(read.run.status, 2) << read.run.out;
    ExpectSameFiles(read.files, image.files);
  }
}

// A sector whose Q the search for a pregap reads (the one before track 3's
// index 1) and that never reads: the run ends before any output, as for
// any sector; under -fix the search takes the next sector's Q and the rows
// are those of the image.
TEST_F(DriveFault, SectorThatNeverReadsInThePregapSearch) {
  drive_.faults.failing = {{896, 896, -1}};
  const Conversion read = FromDrive({"-cue2mpg"}, "read");
  EXPECT_EQ(read.run.status, 1);
  const std::string message = "\nError reading the disc!  " + DriveName() +
                              ": sector 896 (disc time 00:11.71) cannot be read (medium error 03/11/00).\n";
  ASSERT_GE(read.run.out.size(), message.size());
  EXPECT_EQ(read.run.out.substr(read.run.out.size() - message.size()), message) << read.run.out;
  EXPECT_EQ(read.run.out.find("Track #"), std::string::npos) << "listed before the disc was read";
  EXPECT_EQ(Names(read.files), "");

  Bytes bin = ReadFile(dir_ / "disc.bin");
  EmptySectors(bin, {896}, 2);
  WriteFile(dir_ / "mended.bin", bin);
  WriteText(dir_ / "mended.cue", "FILE \"mended.bin\" BINARY\n" + SampleTracks);
  const Conversion image = FromImage({"-cue2raw", "-fix"}, "image", "mended.cue");
  const Conversion fixed = FromDrive({"-cue2raw", "-fix"}, "fixed");
  EXPECT_EQ(fixed.run.status, 2) << fixed.run.out;
  EXPECT_EQ(WithoutSourceLine(fixed.run.out),
            WithoutSourceLine(image.run.out) + "\xFE 1 sector could not be read: 00:11.71\n\n");
  ExpectSameFiles(fixed.files, image.files);
}

// A row that ends before the damaged sector is written whole, though the
// drive's read ahead reaches the sector.
TEST_F(DriveFault, DamagedSectorPastTheRowDoesNotFailIt) {
  drive_.faults.failing = {{451, 451, -1}};
  const Conversion image = FromImage({"-cue2raw", "-track1"}, "image");
  const Conversion read = FromDrive({"-cue2raw", "-track1"}, "read");
  EXPECT_EQ(read.run.status, 0) << read.run.out;
  ExpectSameFiles(read.files, image.files);
}

TEST_F(DriveFault, NoDisc) {
  drive_.faults.noDisc = true;
  const Conversion read = FromDrive({"-cue2mpg"}, "read");
  EXPECT_EQ(read.run.status, 1);
  EXPECT_EQ(read.run.out, Banner + "no disc in " + DriveName() + "\n\n");
  EXPECT_EQ(Names(read.files), "");
}

TEST_F(DriveFault, NoPermission) {
  SKIP_ON_WINDOWS("the cdrom group is a Linux matter");
  drive_.denied = true;
  const Conversion read = FromDrive({"-cue2raw"}, "read");
  EXPECT_EQ(read.run.status, 1);
  EXPECT_EQ(read.run.out, Banner + DriveName() + " cannot be opened: add your user to the cdrom group\n\n");
  EXPECT_EQ(Names(read.files), "");
}

// A disc still spinning up, or just put in (unit attention), is waited for;
// a drive that moves one block a command, or answers with the Q of the next
// sector, reads the same disc.
TEST_F(DriveFault, DrivesThatDifferReadTheSameDisc) {
  const Conversion image = FromImage({"-cue2raw"}, "image");
  drive_.faults.notReadyCommands = 3;
  drive_.faults.mediumChangedCommands = 2;
  const Conversion waited = FromDrive({"-cue2raw"}, "waited");
  EXPECT_EQ(waited.run.status, 0) << waited.run.out;
  ExpectSameFiles(waited.files, image.files);
  drive_.faults.notReadyCommands = 0;
  drive_.faults.mediumChangedCommands = 0;
  drive_.maxBlocks = 1;
  drive_.faults.qOfNextSector = true;
  const Conversion slow = FromDrive({"-cue2raw"}, "slow");
  EXPECT_EQ(slow.run.status, 0) << slow.run.out;
  EXPECT_EQ(WithoutSourceLine(slow.run.out), WithoutSourceLine(image.run.out));
  ExpectSameFiles(slow.files, image.files);
}

// Ctrl-C while the drive reads ends the run at once: the old file stays,
// no temporary is left.
TEST_F(DriveFault, InterruptDuringTheReadsKeepsTheOldFile) {
  drive_.faults.delayMs = 200;  // the run outlasts the signal by seconds
  std::filesystem::create_directories(dir_ / "read");
  WriteText(dir_ / "read/out.raw", "an earlier track");
  RunningSorvela running({"-cue2raw", "-track2", drive_.Name(), "out"}, dir_ / "read", drive_.Wrapper());
  ASSERT_TRUE(running.WaitForOutput("Track 2 -> writing..."));
  running.Signal(SIGINT);
  const RunResult run = running.Finish();
  EXPECT_EQ(run.status, TestsWindowsBuild() ? 0xC000013A & 0xFF : 128 + SIGINT) << run.out;
  const Files files = FilesOf(dir_ / "read");
  ASSERT_EQ(Names(files), "out.raw ");
  const std::string old = "an earlier track";
  EXPECT_EQ(files[0].second, Bytes(old.begin(), old.end()));
}

// A block device that is no CD drive (a loop device that holds nothing)
// is refused as such, not read as a sheet named after it.
TEST(DriveDevice, OtherBlockDeviceIsRefused) {
  SKIP_ON_WINDOWS("Windows names its drives by letter");
  const ScratchDir dir;
  const std::string device = dir / "loop";
  if (geteuid() != 0 || mknod(device.c_str(), S_IFBLK | 0600, makedev(7, 255)) != 0)
    GTEST_SKIP() << "a block device node cannot be made here";
  const RunResult run = RunSorvela({"-cue2mpg", device, "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Banner + device + " is not a CD drive.\n\n");
  EXPECT_EQ(FilesOf(dir.path()).size(), 1u);
}

TEST(DriveDevice, OtherDriveLetterIsRefused) {
  if (!TestsWindowsBuild()) GTEST_SKIP() << "drive letters are Windows names";
  const ScratchDir dir;
  const RunResult run = RunSorvela({"-cue2mpg", "C:", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Banner + "C: is not a CD drive.\n\n");
  EXPECT_EQ(FilesOf(dir.path()).size(), 0u);
}

// A file that is no drive is read as today, a sheet named with its
// extension added.
TEST_F(DriveFault, PlainFileIsNoDrive) {
  const Conversion run = Convert({"-cue2mpg"}, dir_ / "drive/sr0", dir_ / "plain");
  EXPECT_EQ(run.run.status, 1);
  EXPECT_NE(run.run.out.find(dir_ / "drive/sr0.cue could not be opened or accessed."), std::string::npos)
      << run.run.out;
}

}  // namespace
