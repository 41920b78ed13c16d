// What becomes of the output file: a run that completes replaces it whole;
// a refused, failed or interrupted run leaves it as it was and no temporary
// behind. Devices, FIFOs and the program's own standard output are written
// in place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

const Bytes OldOutput(5000, 0x4F);

// Every name in `folder`, the hidden temporaries included.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

mode_t PermissionBits(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void WriteWithMode(const std::string& path, const Bytes& bytes, mode_t mode) {
  WriteFile(path, bytes);
  chmod(path.c_str(), mode);
}

mode_t CreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A stream of 20 packs as a raw image, an MPEG file, a DAT file and a disc.
struct Inputs {
  Bytes stream = MpegStream(20);
  explicit Inputs(const ScratchDir& dir) {
    const Bytes raw = RawSectorsOf(stream, 0);
    WriteFile(dir / "in.raw", raw);
    WriteFile(dir / "in.mpg", stream);
    WriteFile(dir / "in.dat", Concat({DatHeaderFor(44 + raw.size()), raw}));
    WriteFile(dir / "empty.dat", Concat({DatHeaderFor(44 + 4 * 2352), EmptyRawSector(0), EmptyRawSector(1),
                                         EmptyRawSector(2), EmptyRawSector(3)}));
    WriteText(dir / "lower.dat", "riff, and not a DAT file at all");
    WriteFile(dir / "disc.bin", Concat({EmptyRawSector(0), EmptyRawSector(1), raw}));
    WriteText(dir / "disc.cue", "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n"
                                "TRACK 2 MODE2/2352\nINDEX 1 00:00:02\n");
  }
};

// A file size limit well below the 20 packs each of these outputs would hold.
const std::vector<std::string> SmallFileLimit = {"/usr/bin/prlimit", "--fsize=10000"};

TEST(ExistingOutput, StaysByteForByteWhenTheRunDoesNotComplete) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string closing;  // how standard output ends
    std::vector<std::string> wrapper = {};
  } cases[] = {
      {{"-dat2mpg", "lower.dat", "out"}, "out.mpg",
       "\nThis file is not a DAT file or does not have the correct DAT signature.\n"},
      {{"-dat2mpg", "empty.dat", "out"}, "out.mpg", "\n\nCould not find MPEG stream in DAT file.\n"},
      {{"-raw2mpg", "-w3000", "in.raw", "out"}, "out.mpg",
       "\n\nWrite sector size 3000 is out of range: 1 to 2352 bytes, the size of one block read.\n"},
      {{"-raw2mpg", "in.raw", "out"}, "out.mpg", "\nout.mpg could not be written.\n", SmallFileLimit},
      {{"-mpg2dat", "in.mpg", "out"}, "out.dat", "\nout.dat could not be written.\n", SmallFileLimit},
      {{"-cue2mpg", "-track1", "disc", "out"}, "out.mpg",
       "\xFE ERROR: could not write Track 1       \n\xFE completed. Track(s) written.\n\n", SmallFileLimit},
      {{"-cue2raw", "disc", "out"}, "out.raw",
       "\xFE ERROR: could not write Track 1       \n\n\xFE completed. Track(s) written.\n\n", SmallFileLimit},
  };
  for (const Case& c : cases) {
    // Windows has no file size limit: the Windows build runs the other cases.
    if (TestsWindowsBuild() && !c.wrapper.empty()) continue;
    ScratchDir dir;
    Inputs inputs(dir);
    WriteWithMode(dir / c.output, OldOutput, 0640);
    const std::set<std::string> before = Listing(dir.path());
    RunResult run = RunSorvela(c.args, dir.path(), c.wrapper);
    EXPECT_TRUE(run.out.ends_with(c.closing)) << c.args[0] << run.out;
    EXPECT_EQ(run.status, 1) << c.args[0] << run.err;
    EXPECT_EQ(ReadFile(dir / c.output), OldOutput) << c.args[0];
    EXPECT_EQ(PermissionBits(dir / c.output), 0640u) << c.args[0];
    EXPECT_EQ(Listing(dir.path()), before) << c.args[0];
  }
}

TEST(ExistingOutput, EachTrackFileIsReplacedOrKeptOnItsOwn) {
  SKIP_ON_WINDOWS("a write fails here by the file size limit, which Windows does not have");
  ScratchDir dir;
  // Track 1 fits under the file size limit, track 2 does not.
  WriteFile(dir / "disc.bin", Concat({EmptyRawSector(0), RawSectorsOf(MpegStream(4), 1), RawSectorsOf(MpegStream(6), 5)}));
  WriteText(dir / "disc.cue", "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\n"
                              "INDEX 1 00:00:01\nTRACK 3 MODE2/2352\nINDEX 1 00:00:05\n");
  WriteFile(dir / "clip01.mpg", OldOutput);
  WriteFile(dir / "clip02.mpg", OldOutput);
  RunResult run = RunSorvela({"-cue2mpg", "disc", "clip"}, dir.path(), SmallFileLimit);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\xFE ERROR: could not write Track 2       \n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "clip01.mpg"), MpegStream(4));
  EXPECT_EQ(ReadFile(dir / "clip02.mpg"), OldOutput);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"clip01.mpg", "clip02.mpg", "disc.bin", "disc.cue"}));
}

TEST(ExistingOutput, ReplacedWholeWithItsPermissionBits) {
  SKIP_ON_WINDOWS("permission bits");
  ScratchDir dir;
  Inputs inputs(dir);
  const Bytes expected = inputs.stream;
  // 0662 and 0755 hold bits that the usual creation mask takes away.
  for (mode_t mode : {0600, 0662, 0755}) {
    WriteWithMode(dir / "out.mpg", Bytes(50000, 0x4F), mode);
    RunResult run = RunSorvela({"-raw2mpg", "in.raw", "out"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir / "out.mpg"), expected);
    EXPECT_EQ(PermissionBits(dir / "out.mpg"), mode);
  }
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "new"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "new.mpg"), expected);
  EXPECT_EQ(PermissionBits(dir / "new.mpg"), 0666 & ~CreationMask());
  EXPECT_FALSE(FileExists(dir / ".out.mpg.part") || FileExists(dir / ".new.mpg.part"));
}

TEST(ExistingOutput, SymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  SKIP_ON_WINDOWS("symbolic links");
  ScratchDir dir;
  Inputs inputs(dir);
  std::filesystem::create_directory(dir / "sub");
  WriteWithMode(dir / "sub/real.mpg", OldOutput, 0640);
  std::filesystem::create_symlink("sub/real.mpg", dir / "link.mpg");
  std::filesystem::create_symlink("link.mpg", dir / "chain.mpg");
  std::filesystem::create_symlink("sub/made.mpg", dir / "dangling.mpg");
  // A relative link leads on from the folder that holds it.
  std::filesystem::create_symlink("real.mpg", dir / "sub/inner.mpg");
  const Bytes expected = inputs.stream;
  for (const char* name : {"link.mpg", "chain.mpg", "sub/inner.mpg"}) {
    WriteFile(dir / "sub/real.mpg", OldOutput);
    RunResult run = RunSorvela({"-raw2mpg", "in.raw", name}, dir.path());
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << name;
    EXPECT_EQ(ReadFile(dir / "sub/real.mpg"), expected) << name;
    EXPECT_EQ(PermissionBits(dir / "sub/real.mpg"), 0640u) << name;
  }
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "dangling.mpg"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::filesystem::read_symlink(dir / "dangling.mpg"), "sub/made.mpg");
  EXPECT_EQ(ReadFile(dir / "sub/made.mpg"), expected);
  EXPECT_EQ(Listing(dir / "sub"), (std::set<std::string>{"inner.mpg", "made.mpg", "real.mpg"}));
  EXPECT_FALSE(FileExists(dir / "real.mpg") || FileExists(dir / "made.mpg"));
}

TEST(ExistingOutput, TemporaryNameTakenByAnotherFileIsLeftAlone) {
  ScratchDir dir;
  Inputs inputs(dir);
  // As a run killed outright would leave it.
  WriteFile(dir / ".out.mpg.part", OldOutput);
  WriteFile(dir / "out.mpg", OldOutput);
  const std::set<std::string> before = Listing(dir.path());
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "out.mpg"), inputs.stream);
  EXPECT_EQ(ReadFile(dir / ".out.mpg.part"), OldOutput);
  EXPECT_EQ(Listing(dir.path()), before);
}

TEST(ExistingOutput, WriteProtectedFileIsRefused) {
  SKIP_ON_WINDOWS("permission bits, and a run as another user; a read-only target has a test of its own there");
  ScratchDir dir;
  Inputs inputs(dir);
  chmod(dir.path().c_str(), 0777);
  WriteWithMode(dir / "out.mpg", OldOutput, 0444);
  // Root writes everything: a run as root goes as nobody instead.
  const auto wrapper = UnprivilegedWrapper();
  if (!wrapper) GTEST_SKIP() << "setpriv is needed to drop root";
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "out"}, dir.path(), *wrapper);
  EXPECT_TRUE(run.out.ends_with("\xFE 0%\rout.mpg could not be written.\n")) << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir / "out.mpg"), OldOutput);
}

// An 8 GiB sparse MPEG file: one pack, then zeros. Under -fix the copy
// writes the pack and then searches the zeros for the next one, far longer
// than a test waits, and writes nothing more.
class LongRun : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "long.mpg", MpegPack(0));
    std::filesystem::resize_file(dir_ / "long.mpg", std::uintmax_t{8} << 30);
    WriteWithMode(dir_ / "out.mpg", OldOutput, 0640);
    before_ = Listing(dir_.path());
  }

  // Starts the run, waits until the copy has begun, sends `signals` (or,
  // with none, closes the program's standard output).
  RunResult Interrupt(const std::vector<int>& signals, const std::vector<std::string>& wrapper = {}) {
    RunningSorvela running({"-mpg2mpg", "-fix", "long", "out"}, dir_.path(), wrapper);
    EXPECT_TRUE(running.WaitForOutput(Writing + FirstProgress));
    EXPECT_TRUE(FileExists(dir_ / ".out.mpg.part"));
    for (int signal : signals) running.Signal(signal);
    if (signals.empty()) running.CloseOutput();
    return running.Finish();
  }

  ScratchDir dir_;
  std::set<std::string> before_;
};

TEST_F(LongRun, EndingSignalRemovesTheTemporaryAndEndsWithItsStatus) {
  SKIP_ON_WINDOWS("POSIX signals; Ctrl-C has a test of its own there");
  for (auto [signal, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
    RunResult run = Interrupt({signal});
    EXPECT_EQ(run.status, status) << signal;
    EXPECT_EQ(run.out.find("completed"), std::string::npos) << signal;
    EXPECT_EQ(ReadFile(dir_ / "out.mpg"), OldOutput) << signal;
    EXPECT_EQ(Listing(dir_.path()), before_) << signal;
  }
}

TEST_F(LongRun, ClosedStandardOutputEndsTheRunAtItsNextMessage) {
  // The search's percentage is the next message.
  RunResult run = Interrupt({});
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  EXPECT_EQ(ReadFile(dir_ / "out.mpg"), OldOutput);
  EXPECT_EQ(Listing(dir_.path()), before_);
}

TEST_F(LongRun, HangupIgnoredAtTheStartStaysIgnored) {
  SKIP_ON_WINDOWS("POSIX signals");
  RunResult run = Interrupt({SIGHUP, SIGTERM}, {"/usr/bin/nohup"});
  EXPECT_EQ(run.status, 143);
  EXPECT_EQ(Listing(dir_.path()), before_);
}

TEST(OutputInPlace, StandardOutputIsWrittenWhereItIs) {
  SKIP_ON_WINDOWS("a symbolic link to /dev/stdout");
  ScratchDir dir;
  Inputs inputs(dir);
  const std::string data(inputs.stream.begin(), inputs.stream.end());
  // Standard output a FIFO in the folder that the shell opened, read through
  // to the test, and the output a link to it: the stream goes out between
  // the messages.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir / "stdout.mpg");
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "stdout.mpg"}, dir.path(),
                             {"/bin/sh", "-c", "\"$0\" \"$@\" > fifo & program=$!; cat fifo; wait $program"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Opening("RAW track image source --> in.raw", "MPEG destination --> stdout.mpg",
                             "Extraction method --> raw2mpg") +
                         Searching + "\xFE 0%\r" + Writing + FirstProgress + data + Completed("stdout.mpg"));

  // Standard output a file that the shell opened, and the output a link to
  // it: the same file gets the stream, not one put in its place (the
  // messages written through standard output overwrite its start).
  WriteFile(dir / "log", {});
  std::filesystem::create_symlink("log", dir / "log.mpg");
  const auto inode = [&] {
    struct stat status;
    stat((dir / "log").c_str(), &status);
    return status.st_ino;
  };
  const ino_t before = inode();
  run = RunSorvela({"-raw2mpg", "in.raw", "log.mpg"}, dir.path(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" > log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(inode(), before);
  const Bytes log = ReadFile(dir / "log");
  EXPECT_NE(std::string(log.begin(), log.end()).find(data.substr(5 * 2324)), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "log.mpg"));
  EXPECT_FALSE(FileExists(dir / ".log.part"));
}

}  // namespace
