// What only the Windows build has to show, run through wine: Windows names,
// outputs replaced while another program holds them, the NUL device, Ctrl-C
// and the console. wine's drive Z: is the root of the POSIX file system.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Runs the Windows program with real command lines in a scratch folder and compares its exit
// status, its text and the files it leaves with what is expected. The fixture wraps stream_ in raw
// sectors as sub/in.raw, so a successful extraction must give back stream_ byte for byte. Where a
// run must refuse or is interrupted, the target first holds OldOutput, and those bytes must
// survive. Folder listings then show whether a temporary file was left behind.
const Bytes OldOutput(5000, 0x4F);

// STATUS_CONTROL_C_EXIT, as wine hands a Windows exit status to POSIX: its
// low byte.
constexpr int ControlCExitStatus = 0xC000013A & 0xFF;

// "фильм ビデオ", in UTF-8.
const std::string Unicode = "\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA";

// Bare names, one level deep and without order, so a single comparison catches both a missing file
// and a stray one.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The name wine gives a POSIX path: on drive Z:, with backslashes.
std::string OnDriveZ(std::string path) {
  // The path is a by-value copy, changed in place: /tmp/x/in.raw becomes Z:\tmp\x\in.raw. Pass an
  // absolute path, since Z: before a relative one means the drive's current folder.
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// The full text of a successful run, compared for equality, so both names must be echoed with the
// slashes they were given.
std::string Raw2MpgOutput(const std::string& input, const std::string& output) {
  return Opening("RAW track image source --> " + input, "MPEG destination --> " + output,
                 "Extraction method --> raw2mpg") +
         Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed(output);
}

class WindowsBuild : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and googletest then leaves out the test body too.
    if (!TestsWindowsBuild()) GTEST_SKIP() << "the Windows build's own cases";
    std::filesystem::create_directories(dir_ / "sub");
    WriteFile(dir_ / "sub/in.raw", RawSectorsOf(stream_, 0));
  }

  ScratchDir dir_;
  const Bytes stream_ = MpegStream(4);
};

TEST_F(WindowsBuild, NamesAsWindowsWritesThem) {
  std::filesystem::create_directories(dir_ / Unicode);
  // The / binds tighter than +, so dir_ is joined to the folder first and the rest is appended as
  // text.
  WriteFile(dir_ / Unicode + "/" + Unicode + ".raw", RawSectorsOf(stream_, 0));
  struct Case {
    std::string input, output;  // as given; the output lies in sub/ (or the Unicode folder)
    std::string written;        // where the output is then, below the test's folder
  } cases[] = {
      {"sub\\in.raw", "sub\\back.mpg", "sub/back.mpg"},
      {"sub/in.raw", "sub/forward.mpg", "sub/forward.mpg"},
      {"sub\\..\\sub/in.raw", "sub\\mixed.mpg", "sub/mixed.mpg"},
      {OnDriveZ(dir_ / "sub/in.raw"), OnDriveZ(dir_ / "sub/drive.mpg"), "sub/drive.mpg"},
      {Unicode + "\\" + Unicode + ".raw", Unicode + "\\" + Unicode + ".mpg", Unicode + "/" + Unicode + ".mpg"},
  };
  // Each case has an output of its own, so none can pass on a file left by an earlier one.
  for (const Case& c : cases) {
    RunResult run = RunSorvela({"-raw2mpg", c.input, c.output}, dir_.path());
    EXPECT_EQ(run.status, 0) << c.input;
    EXPECT_EQ(run.out, Raw2MpgOutput(c.input, c.output)) << c.input;
    EXPECT_EQ(ReadFile(dir_ / c.written), stream_) << c.input;
  }
}

TEST_F(WindowsBuild, SheetWhoseFileLineIsAWindowsPath) {
  // One empty sector, then the stream from sector 1. That matches the sheet, where TRACK 02 starts
  // at 00:00:01, one frame in, so -track1 must yield the data of TRACK 02.
  const Bytes bin = Concat({EmptyRawSector(0), RawSectorsOf(stream_, 1)});
  WriteFile(dir_ / "sub/DISC.BIN", bin);
  std::filesystem::create_directories(dir_ / "sheets");
  const std::string rows = "TRACK 01 MODE2/2352\nINDEX 01 00:00:00\nTRACK 02 MODE2/2352\nINDEX 01 00:00:01\n";
  const std::string cases[] = {
      "FILE \"" + OnDriveZ(dir_ / "sub/DISC.BIN") + "\" BINARY\n",  // a drive letter
      "FILE \"..\\sub\\disc.bin\" BINARY\n",                       // beside the sheet, with backslashes
      "FILE \"C:\\Elsewhere\\DISC.BIN\" BINARY\n",                  // at last its name in the sheet's folder
      "FILE \"..\\sub\\" + Unicode + ".bin\" BINARY\n",              // a Unicode name
  };
  // Needed by the C:\Elsewhere case: that folder is not created here, so only the copy beside the
  // sheet can be found.
  WriteFile(dir_ / "sheets/DISC.BIN", bin);
  WriteFile(dir_ / "sub/" + Unicode + ".bin", bin);
  for (const std::string& fileLine : cases) {
    WriteText(dir_ / "sheets/disc.cue", fileLine + rows);
    // Without this, a failed case could pass on the previous movie.mpg. On the first pass there is
    // nothing to remove, which is no error.
    std::filesystem::remove(dir_ / "sub/movie.mpg");
    RunResult run = RunSorvela({"-cue2mpg", "-track1", "sheets\\disc.cue", "sub\\movie"}, dir_.path());
    EXPECT_EQ(run.status, 0) << fileLine << run.out;
    EXPECT_EQ(ReadFile(dir_ / "sub/movie.mpg"), stream_) << fileLine;
  }
}

TEST_F(WindowsBuild, ExistingOutputIsReplacedWholeRunAfterRun) {
  WriteFile(dir_ / "sub/out.mpg", OldOutput);
  // The first run replaces OldOutput, the second the program's own result.
  for (int run = 0; run < 2; ++run) {
    RunResult result = RunSorvela({"-raw2mpg", "sub\\in.raw", "sub\\out"}, dir_.path());
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(ReadFile(dir_ / "sub/out.mpg"), stream_);
    EXPECT_EQ(Listing(dir_ / "sub"), (std::set<std::string>{"in.raw", "out.mpg"}));
  }
}

TEST_F(WindowsBuild, TargetHeldOpenByAnotherProgramIsKept) {
  WriteFile(dir_ / "sub/out.mpg", OldOutput);
  RunningProgram holder(WindowsHelperCommand("hold_open", {"sub\\out.mpg"}), dir_.path());
  // The run may start only once the helper has the file open; otherwise the replacement could
  // succeed.
  ASSERT_TRUE(holder.WaitForOutput("held"));
  RunResult run = RunSorvela({"-raw2mpg", "sub\\in.raw", "sub\\out"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("sub\\out.mpg is open in another program; it is not replaced.\n"
                                "sub\\out.mpg could not be written.\n"))
      << run.out;
  EXPECT_EQ(ReadFile(dir_ / "sub/out.mpg"), OldOutput);
  EXPECT_EQ(Listing(dir_ / "sub"), (std::set<std::string>{"in.raw", "out.mpg"}));
}

TEST_F(WindowsBuild, ReadOnlyTargetIsRefused) {
  WriteFile(dir_ / "sub/out.mpg", OldOutput);
  chmod((dir_ / "sub/out.mpg").c_str(), 0444);  // wine's read-only attribute
  RunResult run = RunSorvela({"-raw2mpg", "sub\\in.raw", "sub\\out"}, dir_.path());
  EXPECT_EQ(run.status, 1);
  // The refusal must follow the 0% progress directly, so the line about another program cannot
  // stand between them.
  EXPECT_TRUE(run.out.ends_with("\xFE 0%\rsub\\out.mpg could not be written.\n")) << run.out;
  EXPECT_EQ(ReadFile(dir_ / "sub/out.mpg"), OldOutput);
}

TEST_F(WindowsBuild, NulDeviceIsWrittenInPlace) {
  for (const char* device : {"NUL", "nul.mpg"}) {
    RunResult run = RunSorvela({"-raw2mpg", "sub\\in.raw", device}, dir_.path());
    EXPECT_EQ(run.status, 0) << device;
    // A bare NUL is reported with .mpg added, while nul.mpg keeps its spelling; Windows takes both
    // for the device.
    EXPECT_EQ(run.out, Raw2MpgOutput("sub\\in.raw", std::string(device) == "NUL" ? "NUL.mpg" : device)) << device;
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"sub"})) << device;
  }
}

// An 8 GiB sparse stream: one pack, then zeros that -fix searches for far
// longer than the test waits.
TEST_F(WindowsBuild, ControlCRemovesTheTemporaryAndKeepsTheOldFile) {
  WriteFile(dir_ / "long.mpg", MpegPack(0));
  // The shift is done in uintmax_t because 8 << 30, or 8,589,934,592, does not fit a 32-bit int.
  std::filesystem::resize_file(dir_ / "long.mpg", std::uintmax_t{8} << 30);
  WriteFile(dir_ / "out.mpg", OldOutput);
  const std::set<std::string> before = Listing(dir_.path());
  RunningSorvela running({"-mpg2mpg", "-fix", "long", "out"}, dir_.path());
  // Waiting for the first progress makes sure the signal arrives in the middle of writing.
  ASSERT_TRUE(running.WaitForOutput(Writing + FirstProgress));
  // Seeing the temporary file now gives the final listing its meaning: it was there and has been
  // removed.
  EXPECT_TRUE(FileExists(dir_ / ".out.mpg.part"));
  running.Signal(SIGINT);
  RunResult run = running.Finish();
  // The low byte is 0x3A, so the expected status is 58.
  EXPECT_EQ(run.status, ControlCExitStatus);
  EXPECT_EQ(run.out.find("completed"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "out.mpg"), OldOutput);
  EXPECT_EQ(Listing(dir_.path()), before);
}

TEST_F(WindowsBuild, ConsoleShowsTheMarkerAsTheSquare) {
  RunResult run = RunSorvelaOnTerminal({"-raw2mpg", "sub\\in.raw", "sub\\out"}, dir_.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\xE2\x96\xA0 completed. sub\\out.mpg written."), std::string::npos) << run.out;
  // The byte 0xFE cannot occur in valid UTF-8, so finding one would mean a marker reached the
  // console unconverted.
  EXPECT_EQ(run.out.find('\xFE'), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "sub/out.mpg"), stream_);
}

}  // namespace
