// The simulated drive's own sharp edges: addresses, the TOC's bytes, the Q
// sub-channel's fields; then the drive as a program sees it, through the
// probe (the Linux one, or the Windows one under wine), with each fault.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "tests/drive/sim_disc.h"
#include "tests/drive/sim_drive.h"
#include "tests/support/run_sorvela.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulated_drive.h"

namespace {

using namespace simdrive;
using Bytes = std::vector<std::uint8_t>;

std::string Hex(const Bytes& bytes) {
  std::string text;
  char pair[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// A sector of the test disc: a data sector's header names its own disc
// address, and every byte after it tells the sector from its neighbours.
Bytes MakeSector(TrackMode mode, int lba, bool form2) {
  Bytes sector(RawSector);
  // The pattern of each sector starts 7 higher than that of the sector before, so neighbours
  // differ at every position it fills. The cast keeps the low byte, so the pattern comes round
  // again after 256 sectors.
  for (int i = 0; i < RawSector; ++i) sector[i] = static_cast<std::uint8_t>(lba * 7 + i);
  if (mode == TrackMode::Audio) return sector;
  // The sync pattern of a data sector: 00, ten bytes of FF, 00. Audio has neither sync nor header,
  // hence the return before this.
  std::memset(sector.data(), 0xFF, 12);
  sector[0] = sector[11] = 0;
  // The header holds the absolute time in BCD: sector 30 is frame 180, written 00 02 30.
  const Msf msf = MsfOfLba(lba);
  sector[12] = Bcd(msf.minute);
  sector[13] = Bcd(msf.second);
  sector[14] = Bcd(msf.frame);
  sector[15] = mode == TrackMode::Mode1 ? 1 : 2;
  // Bytes 18 and 22 are the submode in the two copies of the subheader: 20h marks Form 2, 08h
  // plain data, here Form 1. No EDC or ECC is computed; the pattern stays in their place.
  if (mode == TrackMode::Mode2) sector[18] = sector[22] = form2 ? 0x20 : 0x08;
  return sector;
}

void WriteBin(const std::string& path, TrackMode mode, int firstLba, int count) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    // Forms alternate by position in the BIN, not by disc address: even positions are Form 1, odd
    // ones Form 2. A test that rebuilds a sector must pass the same flag, though it changes bytes
    // in Mode 2 alone.
    const Bytes sector = MakeSector(mode, firstLba + i, i % 2 == 1);
    out.write(reinterpret_cast<const char*>(sector.data()), RawSector);
  }
}

// Two BINs in session 1 (Mode 2 with a pregap and an entry point; audio
// with a PREGAP no file holds), a third in session 2 (Mode 1):
//   track 1  LBA 0..19          track 2  INDEX 00 20, 01 25, 02 40
//   track 3  INDEX 00 55 (not stored), 01 65, lead-out 80
//   track 4  11,330 (after 11,250 sectors of lead-out and lead-in), lead-out 11,342
const char* const TestSheet =
    "FILE \"one.bin\" BINARY\r\n"
    "  TRACK 01 MODE2/2352\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 MODE2/2352\r\n"
    "    INDEX 00 00:00:20\r\n"
    "    INDEX 01 00:00:25\r\n"
    "    INDEX 02 00:00:40\r\n"
    "FILE two.bin BINARY\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    FLAGS DCP\r\n"
    "    PREGAP 00:00:10\r\n"
    "    INDEX 01 00:00:00\r\n"
    "REM SESSION 02\r\n"
    "FILE \"three.bin\" BINARY\r\n"
    "  TRACK 04 MODE1/2352\r\n"
    "    INDEX 01 00:00:00\r\n";

// The first addresses given here must agree with the sheet, since they go into the bytes of the
// sectors: 55 stored sectors and a pregap of 10 put two.bin at 65; its 15 end at 80, and 80 +
// 11,250 puts three.bin at 11,330. Changing a count moves everything after it, and with it the
// expected values of the tests below.
std::string MakeTestDisc(const std::string& dir) {
  WriteBin(dir + "/one.bin", TrackMode::Mode2, 0, 55);
  WriteBin(dir + "/two.bin", TrackMode::Audio, 65, 15);
  WriteBin(dir + "/three.bin", TrackMode::Mode1, 11330, 12);
  // The unnamed stream is closed at the end of this statement, so the sheet is complete on disk
  // before its path is returned.
  std::ofstream(dir + "/disc.cue") << TestSheet;
  return dir + "/disc.cue";
}

TEST(SimulatedDisc, AddressesCountFromTheLeadIn) {
  EXPECT_EQ(LbaOfMsf(0, 2, 0), 0);
  EXPECT_EQ(LbaOfMsf(0, 0, 0), -150);
  const Msf msf = MsfOfLba(299);
  // The time is packed into one decimal number to compare it at once: 299 + 150 is frame 449, or 5
  // seconds and 74 frames, hence 574.
  EXPECT_EQ(msf.minute * 10000 + msf.second * 100 + msf.frame, 574);
  const Msf late = MsfOfLba(60 * 75 * 70);
  EXPECT_EQ(late.minute * 10000 + late.second * 100 + late.frame, 700200);
  EXPECT_EQ(Bcd(59), 0x59);
  // CRC-16 with x^16 + x^12 + x^5 + 1 from 0: its check value.
  EXPECT_EQ(QCrc(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x31C3);
}

TEST(SimulatedDisc, TocOfEveryFormatAsADriveAnswers) {
  ScratchDir scratch;
  const Disc disc = Disc::FromCue(MakeTestDisc(scratch.path()));
  struct Case {
    int format;
    bool msf;
    // The first track wanted in format 0, where AAh asks for the lead-out alone, and the first
    // session wanted in format 2.
    int start;
    std::string bytes;
  };
  // The leading length does not count its own two bytes. In format 0 it is 2 + 8 per entry: 2Ah is
  // 42, for four tracks and the lead-out. In format 2 it is 2 + 11 per entry: 70h is 112, for six
  // entries of session 1 and four of session 2. Addresses are binary: 2C42h is sector 11,330, and
  // as a time 02 21 05 is 2:33:05. The second byte of an entry is ADR 1 and CONTROL, so 14h is
  // data and 12h audio with DCP. The last two cases ask for a track and a session that do not
  // exist.
  const Case cases[] = {
      {0, false, 0,
       "002a0104" "0014010000000000" "0014020000000019" "0012030000000041" "0014040000002c42" "0014aa0000002c4e"},
      {0, true, 3, "001a0104" "0012030000000241" "0014040000022105" "0014aa0000022111"},
      {0, false, 0xAA, "000a0104" "0014aa0000002c4e"},
      {1, false, 0, "000a0102" "0014040000002c42"},
      {2, true, 1,
       "00700102"
       "011400a000000000012000" "011200a100000000030000" "011200a200000000000305"
       "0114000100000000000200" "0114000200000000000219" "0112000300000000000241"
       "021400a000000000042000" "021400a100000000040000" "021400a200000000022111"
       "0214000400000000022105"},
      {2, true, 2,
       "002e0102" "021400a000000000042000" "021400a100000000040000" "021400a200000000022111"
       "0214000400000000022105"},
      {0, false, 5, ""},
      {2, true, 3, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(TocAnswer(disc, c.format, c.msf, c.start)), c.bytes)
        << "format " << c.format << (c.msf ? " MSF" : " LBA") << " from " << c.start;
}

TEST(SimulatedDisc, QNamesTrackIndexAndBothTimes) {
  ScratchDir scratch;
  const Disc disc = Disc::FromCue(MakeTestDisc(scratch.path()));
  struct Case {
    int lba;
    std::string q;  // the ten bytes before the CRC
  };
  // The sectors lie on both sides of each change of track or index. In a pregap the relative time
  // counts down to INDEX 01: sector 20 is 25 - 20 - 1 = 4 frames away, sector 24 is 0. Past INDEX
  // 02 it still counts from INDEX 01, so sector 40 gives 15. A lead-out starts again from 0 and
  // keeps the CONTROL of the track before it: 2 at sector 80, 4 at 11,342.
  const Case cases[] = {
      {0, "41010100000000000200"},      {19, "41010100001900000219"},
      {20, "41020000000400000220"},     {24, "41020000000000000224"},
      {25, "41020100000000000225"},     {39, "41020100001400000239"},
      {40, "41020200001500000240"},     {55, "21030000000900000255"},
      {64, "21030000000000000264"},     {65, "21030100000000000265"},
      {79, "21030100001400000304"},     {80, "21aa0100000000000305"},
      {11330, "41040100000000023305"},  {11342, "41aa0100000000023317"},
  };
  for (const Case& c : cases) {
    Bytes q(QBytes);
    disc.FormattedQ(c.lba, q.data());
    EXPECT_EQ(Hex(Bytes(q.begin(), q.begin() + 10)), c.q) << "sector " << c.lba;
    // The CRC covers the ten bytes before it and is recorded inverted, high byte first. It is
    // worked out from the bytes the disc gave, as they have just been compared with the expected
    // ones; QCrc has its own check value in the first test.
    const auto crc = static_cast<std::uint16_t>(~QCrc(q.data(), 10));
    EXPECT_EQ(Hex(Bytes(q.begin() + 10, q.end())), Hex({static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc), 0, 0, 0, 0}))
        << "sector " << c.lba;
  }
}

TEST(SimulatedDisc, SectorsComeFromTheirBinsAndNowhereElse) {
  ScratchDir scratch;
  const Disc disc = Disc::FromCue(MakeTestDisc(scratch.path()));
  struct Case {
    int lba;
    bool readable;
    Bytes bytes;
  };
  // The first and last sectors of the stored runs, and the nearest ones that no track holds:
  // before the disc, in the first lead-out, just before session 2 and after the end.
  const Case cases[] = {
      {-1, false, {}},
      {0, true, MakeSector(TrackMode::Mode2, 0, false)},
      {54, true, MakeSector(TrackMode::Mode2, 54, false)},
      {55, true, Bytes(RawSector, 0)},  // a pregap no BIN holds: digital silence
      {65, true, MakeSector(TrackMode::Audio, 65, false)},
      {79, true, MakeSector(TrackMode::Audio, 79, false)},
      {80, false, {}},
      {11329, false, {}},
      {11330, true, MakeSector(TrackMode::Mode1, 11330, false)},
      {11341, true, MakeSector(TrackMode::Mode1, 11341, true)},
      {11342, false, {}},
  };
  // A run of sectors comes from one place at a time.
  Bytes run(30 * RawSector);
  // Each call asks for 30 sectors and is cut where the source changes: 50 to 54 end one.bin, 55 to
  // 64 are the pregap, and 70 to 79 end at the lead-out.
  EXPECT_EQ(disc.ReadRaw(50, 30, run.data()), 5);
  EXPECT_EQ(disc.ReadRaw(55, 30, run.data()), 10);
  EXPECT_EQ(disc.ReadRaw(70, 30, run.data()), 10);
  for (const Case& c : cases) {
    Bytes sector(RawSector);
    // A failed count ends the test here, before a buffer that was not filled is compared.
    ASSERT_EQ(disc.ReadRaw(c.lba, 1, sector.data()), c.readable ? 1 : 0) << "sector " << c.lba;
    if (c.readable) {
      EXPECT_TRUE(sector == c.bytes) << "sector " << c.lba;
    }
  }
}

TEST(SimulatedDisc, ReadCdFieldsOfEachSectorType) {
  Track data;
  data.mode = TrackMode::Mode2;
  Track audio;
  audio.mode = TrackMode::Audio;
  // The addresses only make the four sectors differ; they need not lie on any disc.
  const Bytes form1 = MakeSector(TrackMode::Mode2, 30, false), form2 = MakeSector(TrackMode::Mode2, 31, true);
  const Bytes mode1 = MakeSector(TrackMode::Mode1, 32, false), sound = MakeSector(TrackMode::Audio, 33, false);
  struct Case {
    const char* what;
    const Track& track;
    const Bytes& sector;
    // The expected sector type as READ CD numbers it (0 any, 1 audio, 2 Mode 1, 3 Mode 2 formless,
    // 4 Form 1, 5 Form 2), and byte 9 of the command, which selects the fields.
    std::uint8_t expected, selection;
    bool matches;
    int from, to;  // the bytes of the sector returned
  };
  // Selection 10h is user data alone, 30h adds the header and 50h the subheader. User data is 2048
  // bytes in Form 1 (24 to 2072) and Mode 1, 2324 in Form 2 (24 to 2348) and 2336 when read
  // formless. The Mode 1 sector is passed with a Mode 2 track and must still count as Mode 1, so
  // the type of a data sector has to come from its own bytes.
  const Case cases[] = {
      {"Form 2, F8h", data, form2, 0, 0xF8, true, 0, RawSector},
      {"Form 2 asked as Form 2, user data", data, form2, 5, 0x10, true, 24, 2348},
      {"Form 1, user data", data, form1, 0, 0x10, true, 24, 2072},
      {"Form 1, subheader and user data", data, form1, 4, 0x50, true, 16, 2072},
      {"Form 2 asked as Form 1", data, form2, 4, 0x10, false, 0, 0},
      {"Mode 2 read formless", data, form1, 3, 0x10, true, 16, RawSector},
      {"Mode 1, header and user data", data, mode1, 2, 0x30, true, 12, 2064},
      {"Mode 1 asked as Mode 2", data, mode1, 3, 0xF8, false, 0, 0},
      {"audio, F8h", audio, sound, 1, 0xF8, true, 0, RawSector},
      {"audio asked as Mode 1", audio, sound, 2, 0xF8, false, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(MainChannelFields(c.track, c.sector.data(), c.expected, c.selection, out), c.matches) << c.what;
    // `to` is one past the last byte, so the range 0 to 0 of a refused type demands that nothing
    // was put in `out`.
    EXPECT_TRUE(out == Bytes(c.sector.begin() + c.from, c.sector.begin() + c.to)) << c.what;
  }
}

TEST(SimulatedDisc, FailingSectorsSettingReadsBack) {
  // One item of each shape: a sector with a count, a range without one, and a lone sector. The
  // text must come back unchanged, so 7 may not turn into 7-7 or gain a count.
  const std::vector<FailingSectors> failing = ParseFailingSectors("12345:3,200-202,7");
  ASSERT_EQ(failing.size(), 3u);
  EXPECT_EQ(failing[1].first, 200);
  EXPECT_EQ(failing[1].last, 202);
  EXPECT_EQ(failing[1].times, -1);
  EXPECT_EQ(FailingSectorsText(failing), "12345:3,200-202,7");
  // A range that runs backwards and a sector that is not a number.
  EXPECT_THROW(ParseFailingSectors("12-3"), std::invalid_argument);
  EXPECT_THROW(ParseFailingSectors("x:1"), std::invalid_argument);
}

// The probe run against the simulated drive: the Linux build's through
// SG_IO, or the Windows build's through wine's SCSI pass-through on D:.
RunResult Probe(const SimulatedDrive& drive, const std::string& dir, const std::vector<std::string>& args) {
  // The wrapper comes first because it is an `env` command, which sets the variables and then
  // starts what follows. The settings are taken from the drive here, so a test must change its
  // fields before calling Probe.
  std::vector<std::string> command = drive.Wrapper();
  if (TestsWindowsBuild()) {
    std::vector<std::string> probe = WindowsHelperCommand("windows_drive_probe", {});
    command.insert(command.end(), probe.begin(), probe.end());
  } else {
    command.push_back(SORVELA_DRIVE_PROBE);
  }
  command.push_back(drive.Name());
  command.insert(command.end(), args.begin(), args.end());
  RunningProgram running(command, dir);
  return running.Finish();
}

// The probe's lines that both probes print alike (the Windows one ends
// them in CR LF).
std::string Answers(const std::string& out) {
  std::istringstream lines(out);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    // The lines left out describe the device in words that depend on the build;
    // IsADriveToTheProgram looks for them in the raw output instead.
    if (!line.starts_with("block device") && !line.starts_with("CD drive") && !line.starts_with("drive type")) kept += line + "\n";
  }
  return kept;
}

// A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SimulatedDrive, IsADriveToTheProgram) {
  ScratchDir scratch;
  const std::string cue = MakeTestDisc(scratch.path());
  SimulatedDrive drive(scratch / "drive", cue);
  drive.identity = {"VENDOR", "PRODUCT NAME", "9.9"};
  const RunResult run = Probe(drive, scratch.path(), {"info"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(TestsWindowsBuild() ? "drive type: 5" : "block device 11:0\nCD drive: yes\n"), std::string::npos)
      << run.out;
  const Disc disc = Disc::FromCue(cue);
  // The 36 bytes of standard INQUIRY data: type 5 is a CD drive, 80h removable, and 31 the bytes
  // that follow the fifth. Vendor, product and revision fill 8, 16 and 4 bytes, padded with
  // spaces.
  const std::string inquiry = Hex({5, 0x80, 5, 0x32, 31, 0, 0, 0}) + Hex(Bytes{'V', 'E', 'N', 'D', 'O', 'R', ' ', ' '}) +
                              Hex(Bytes{'P', 'R', 'O', 'D', 'U', 'C', 'T', ' ', 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '}) +
                              Hex(Bytes{'9', '.', '9', ' '});
  // The TOCs are expected to equal what TocAnswer gives in-process. Its bytes are pinned by the
  // disc tests above, so this checks their way through the system calls to the program.
  EXPECT_EQ(Answers(run.out), "inquiry: status 0 sense 0/00/00 data " + inquiry + "\n" +
                                  "toc 0: status 0 sense 0/00/00 data " + Hex(TocAnswer(disc, 0, false, 0)) + "\n" +
                                  "toc 1: status 0 sense 0/00/00 data " + Hex(TocAnswer(disc, 1, false, 0)) + "\n" +
                                  "toc 2: status 0 sense 0/00/00 data " + Hex(TocAnswer(disc, 2, true, 1)) + "\n");
}

TEST(SimulatedDrive, ReadsRawSectorsWithAndWithoutTheirQ) {
  ScratchDir scratch;
  const std::string cue = MakeTestDisc(scratch.path());
  SimulatedDrive drive(scratch / "drive", cue);
  const Disc disc = Disc::FromCue(cue);
  for (const int withQ : {1, 0}) {
    // From the end of one BIN into a pregap that no BIN holds.
    const RunResult run = Probe(drive, scratch.path(), {"read", "52", "6", withQ ? "2" : "0", "sectors"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(Answers(run.out), "read: status 0 sense 0/00/00 bytes " + std::to_string(6 * (RawSector + withQ * QBytes)) + "\n");
    // The expected data is built one sector at a time, since ReadRaw would stop at sector 55,
    // where the source changes. Sectors 52 to 54 come from the BIN and 55 to 57 are silence.
    std::string expected;
    for (int lba = 52; lba < 58; ++lba) {
      Bytes block(RawSector + QBytes);
      disc.ReadRaw(lba, 1, block.data());
      disc.FormattedQ(lba, block.data() + RawSector);
      // Without Q the last 16 bytes of the block are left off, as the drive then returns 2352
      // bytes a sector.
      expected.append(block.begin(), block.end() - (withQ ? 0 : QBytes));
    }
    EXPECT_TRUE(Slurp(scratch / "sectors") == expected) << "the sectors read differ from the BIN's" << (withQ ? " with their Q" : "");
    // The last command logged is the READ CD itself: 34h is sector 52, 06 the count, f8 the field
    // selection, and the digit after it the sub-channel asked for.
    EXPECT_EQ(drive.Log().back(), std::string("be 00 00 00 00 34 00 00 06 f8 0") + (withQ ? "2" : "0") + " 00 -> 0/00/00");
  }
}

// Each fault as the program meets it: the probe's answers, one line each.
TEST(SimulatedDrive, FaultsOnRequest) {
  struct Case {
    const char* name;
    std::function<void(SimulatedDrive&)> set;
    std::vector<std::string> args;
    std::string linux, windows;  // the probe's answers for each build; windows empty: the same
  };
  const std::string readOk = "read: status 0 sense 0/00/00 bytes 2368\n";
  const std::string readFails = "read: status 2 sense 3/11/00 bytes 0\n";
  const std::string notReady = "read: status 2 sense 2/04/01 bytes 0\n";
  // The arguments after "read" are the first sector, the count, the sub-channel, the output file
  // and, where given, how often to repeat the command. Repeats stay within one run of the probe,
  // because a fault counts within one process. The range 3 to 5 fails for its last sector alone.
  // With a limit of one block, 2560 bytes, two blocks of 2368 are refused before any sense exists,
  // while one block passes.
  const Case cases[] = {
      {"fails twice, then reads", [](SimulatedDrive& d) { d.faults.failing = {{5, 5, 2}}; },
       {"read", "5", "1", "2", "out", "3"}, readFails + readFails + readOk, ""},
      {"never reads, nor does a command that reaches it", [](SimulatedDrive& d) { d.faults.failing = {{5, 6, -1}}; },
       {"read", "3", "3", "0", "out", "2"}, readFails + readFails, ""},
      {"becoming ready", [](SimulatedDrive& d) { d.faults.notReadyCommands = 2; },
       {"read", "5", "1", "2", "out", "3"}, notReady + notReady + readOk, ""},
      {"no disc", [](SimulatedDrive& d) { d.faults.noDisc = true; },
       {"read", "5", "1", "2", "out"}, "read: status 2 sense 2/3a/00 bytes 0\n", ""},
      {"one block per command", [](SimulatedDrive& d) { d.maxBlocks = 1; },
       {"read", "5", "2", "2", "out"}, "SG_IO: Invalid argument\nread: status -1 sense 0/00/00 bytes 0\n",
       "pass-through: error 87\nread: status -1 sense 0/00/00 bytes 0\n"},
      {"one block per command, one block", [](SimulatedDrive& d) { d.maxBlocks = 1; },
       {"read", "5", "1", "2", "out"}, readOk, ""},
      {"permission denied", [](SimulatedDrive& d) { d.denied = true; }, {"info"}, "open: Permission denied\n",
       "open: error 5\n"},
  };
  for (const Case& c : cases) {
    // A new folder, disc and drive for each case, so that no setting carries over to the next.
    ScratchDir scratch;
    SimulatedDrive drive(scratch / "drive", MakeTestDisc(scratch.path()));
    c.set(drive);
    const RunResult run = Probe(drive, scratch.path(), c.args);
    // An empty Windows text means that both builds print the same.
    const std::string& expected = TestsWindowsBuild() && !c.windows.empty() ? c.windows : c.linux;
    EXPECT_EQ(Answers(run.out), expected) << c.name << "\n" << run.err;
  }
}

TEST(SimulatedDrive, QOfTheNextSectorOnRequest) {
  ScratchDir scratch;
  const std::string cue = MakeTestDisc(scratch.path());
  SimulatedDrive drive(scratch / "drive", cue);
  drive.faults.qOfNextSector = true;
  // Sector 24 ends the pregap of track 2 and 25 is its INDEX 01, so the two Qs differ in index as
  // well as in time, and a drive that ignored the setting would be noticed.
  const RunResult run = Probe(drive, scratch.path(), {"read", "24", "1", "2", "sector"});
  ASSERT_EQ(Answers(run.out), "read: status 0 sense 0/00/00 bytes 2368\n") << run.err;
  const Disc disc = Disc::FromCue(cue);
  Bytes next(QBytes);
  disc.FormattedQ(25, next.data());
  // The lambda keeps the file's contents in one named string, as both iterators must point into
  // the same one.
  EXPECT_EQ(Hex(Bytes(next.begin(), next.end())), Hex([&] {
              const std::string read = Slurp(scratch / "sector");
              return Bytes(read.end() - QBytes, read.end());
            }()));
}

// Every call the drive interposes passes the program's own files through
// unchanged: the same run with and without the drive writes the same files,
// with the same modes, and prints the same.
TEST(SimulatedDrive, LeavesEveryOtherFileAlone) {
  ScratchDir scratch;
  SimulatedDrive drive(scratch / "drive", MakeTestDisc(scratch.path()));
  std::string printed[2];
  for (int withDrive = 0; withDrive < 2; ++withDrive) {
    // Each run has its own folder beside the drive's, so neither sees the other's output, and the
    // drive's own files stay out of the comparison.
    const std::string dir = scratch / (withDrive ? "with" : "without");
    std::filesystem::create_directory(dir);
    for (const char* name : {"sample.cue", "sample.bin"})
      std::filesystem::copy_file(std::string(SORVELA_SAMPLE_DIR) + "/" + name, dir + "/" + name);
    // Both runs use relative names within their folder, so the two outputs can be compared as they
    // are. The run without the drive comes first and serves as the reference.
    const RunResult run = RunSorvela({"-cue2raw", "sample.cue", "track"}, dir, withDrive ? drive.Wrapper() : std::vector<std::string>{});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    printed[withDrive] = run.out;
  }
  EXPECT_EQ(printed[1], printed[0]);
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "without")) {
    const std::string name = entry.path().filename();
    // `struct` is needed here because stat is also the name of the function called below.
    struct stat plain {}, with {};
    ASSERT_EQ(stat(entry.path().c_str(), &plain), 0);
    ASSERT_EQ(stat((scratch / ("with/" + name)).c_str(), &with), 0) << name << " is missing from the run with the drive";
    // st_mode holds the file type as well as the permissions, so a plain file passed off as a
    // block device would fail here.
    EXPECT_EQ(with.st_mode, plain.st_mode) << name;
    EXPECT_TRUE(Slurp(entry.path()) == Slurp(scratch / ("with/" + name))) << name << " differs";
  }
}

}  // namespace
