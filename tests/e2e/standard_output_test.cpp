// The output name '-': the one file of a run goes to standard output, byte
// for byte the file the same run writes under a name, and its messages to
// standard error, as that run prints them; runs that cannot work so are
// refused before anything is written.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Every name in `folder`, the hidden ones included.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// 2332-byte CIF sectors: each raw sector from its subheader on, without the
// four bytes of EDC behind the user data.
Bytes CifSectorsOf(const Bytes& raw) {
  Bytes cif;
  for (std::size_t sector = 0; sector + 2352 <= raw.size(); sector += 2352) {
    const Bytes part = Slice(raw, sector + 16, 2332);
    cif.insert(cif.end(), part.begin(), part.end());
  }
  return cif;
}

// A stream of 20 packs as every input the conversions read, and a disc of
// it. The DAT file's lead-in and the sectors' headers hold line feeds, as
// the packs may, so that a text mode that made them CR LF would show.
struct Inputs {
  Bytes stream = MpegStream(20);
  Bytes raw = RawSectorsOf(stream, 0);
  explicit Inputs(const ScratchDir& dir) {
    WriteFile(dir / "in.raw", raw);
    WriteFile(dir / "in.cif", CifSectorsOf(raw));
    WriteFile(dir / "in.mpg", stream);
    WriteFile(dir / "in.dat", Concat({DatHeaderFor(44 + raw.size()), raw}));
    WriteText(dir / "lower.dat", "riff, and not a DAT file at all");
    WriteFile(dir / "disc.bin", Concat({EmptyRawSector(0), EmptyRawSector(1), raw}));
    WriteText(dir / "disc.cue", "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n"
                                "TRACK 2 MODE2/2352\nINDEX 1 00:00:02\n");
  }
};

// The folder "tmp" of the test's own, and the wrapper that makes it the
// temporary folder, where a DAT file bound for standard output is made.
// Wine keeps its own state under TMPDIR, so the Windows build keeps the
// temporary folder of its prefix.
std::vector<std::string> TemporaryFolderIn(const ScratchDir& dir) {
  std::filesystem::create_directory(dir / "tmp");
  if (TestsWindowsBuild()) return {};
  return {"/usr/bin/env", "TMPDIR=" + dir / "tmp"};
}

struct SingleOutputRun {
  std::vector<std::string> args;  // all but the output name
  std::string written;            // the file the run writes under the name "out"
  int status = 0;
};

TEST(StandardOutput, CarriesTheFileAndStandardErrorTheMessages) {
  const SingleOutputRun runs[] = {
      {{"-raw2mpg", "in.raw"}, "out.mpg"},
      {{"-raw2mpg", "-fix", "-w2000", "in.raw"}, "out.mpg"},
      {{"-cif2mpg", "in.cif"}, "out.mpg"},
      {{"-mpg2mpg", "-fix", "in.mpg"}, "out.mpg"},
      {{"-dat2mpg", "in.dat"}, "out.mpg"},
      {{"-raw2dat", "in.raw"}, "out.dat"},
      {{"-mpg2dat", "in.mpg"}, "out.dat"},
      {{"-cue2raw", "-track1", "disc"}, "out.raw"},
      {{"-cue2dat", "-track1", "disc"}, "out.dat"},
      {{"-cue2mpg", "-track1", "disc"}, "out.mpg"},
      {{"-cue2mpg", "-fix", "-nobumper", "-track1", "disc"}, "out.mpg"},
      {{"-cue2mpg", "-track0", "disc"}, "out.mpg"},  // a row without a stream: an empty file
      {{"-dat2mpg", "lower.dat"}, "out.mpg", 1},     // stopped: nothing written
      {{"-cue2raw", "-track2", "disc"}, "out.raw", 1},
  };
  for (const SingleOutputRun& run : runs) {
    const std::string what = run.args.front() + " " + run.args[run.args.size() - 1];
    ScratchDir dir;
    Inputs inputs(dir);
    const std::vector<std::string> spill = TemporaryFolderIn(dir);
    const std::set<std::string> before = Listing(dir.path());

    std::vector<std::string> args = run.args;
    args.push_back("-");
    const RunResult piped = RunSorvela(args, dir.path(), spill);
    EXPECT_EQ(Listing(dir.path()), before) << what;  // no "-", "-.mpg" or temporary
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << what;

    args.back() = "out";
    const RunResult named = RunSorvela(args, dir.path());
    const std::string file = FileExists(dir / run.written) ? Text(ReadFile(dir / run.written)) : "";
    EXPECT_EQ(named.status, run.status) << what << "\n" << named.out;
    EXPECT_EQ(piped.status, run.status) << what << "\n" << piped.err;
    EXPECT_TRUE(piped.out == file) << what << ": standard output holds " << piped.out.size() << " bytes, "
                                   << run.written << " " << file.size();
    EXPECT_EQ(piped.err, Replaced(named.out, run.written, "-")) << what;
    EXPECT_EQ(named.err, "") << what;
    if (run.status == 0 && run.written != "out.mpg") {
      EXPECT_NE(file.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(StandardOutput, DatFileHasTheSizesOfItsHeader) {
  ScratchDir dir;
  Inputs inputs(dir);
  const RunResult run = RunSorvela({"-mpg2dat", "in.mpg", "-"}, dir.path(), TemporaryFolderIn(dir));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == Text(ExpectedMpegDat(inputs.stream))) << run.out.size() << " bytes";
}

TEST(StandardOutput, DatFileWithoutRoomForItsTemporaryIsNotWritten) {
  SKIP_ON_WINDOWS("TMPDIR names the temporary folder on POSIX");
  ScratchDir dir;
  Inputs inputs(dir);
  const RunResult run =
      RunSorvela({"-raw2dat", "in.raw", "-"}, dir.path(), {"/usr/bin/env", "TMPDIR=" + dir / "missing"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // Over the search's percentage, before the writing line.
  EXPECT_TRUE(run.err.ends_with("%\r- could not be written.\n")) << run.err;
}

struct Refusal {
  std::vector<std::string> args;
  std::string message;
};

TEST(StandardOutput, RunOfSeveralFilesIsRefusedBeforeAnyOutput) {
  const std::string perTrack =
      "\nThe output name - takes one file; this run writes one for each track. Choose one with -track##.\n\n";
  const std::string perItem = "\nThe output name - takes one file; -items writes one for each item as well.\n\n";
  const Refusal refusals[] = {
      {{"-cue2mpg", "disc", "-"}, perTrack},
      {{"-cue2raw", "disc", "-"}, perTrack},
      {{"-cue2dat", "-fix", "disc", "-"}, perTrack},
      {{"-cue2mpg", "-items", "-track2", "disc", "-"}, perItem},
      {{"-items", "-cue2dat", "disc", "-"}, perItem},
  };
  for (const Refusal& refusal : refusals) {
    ScratchDir dir;
    Inputs inputs(dir);
    const std::set<std::string> before = Listing(dir.path());
    const RunResult run = RunSorvela(refusal.args, dir.path());
    EXPECT_EQ(run.status, 1) << refusal.args.front();
    EXPECT_EQ(run.out, "") << refusal.args.front();
    EXPECT_EQ(run.err, "\nSorvela v1.5\n" + refusal.message) << refusal.args.front();
    EXPECT_EQ(Listing(dir.path()), before) << refusal.args.front();
  }
}

TEST(StandardOutput, ClosedStandardOutputIsAWriteThatFails) {
  SKIP_ON_WINDOWS("a POSIX descriptor closed at the start");
  ScratchDir dir;
  Inputs inputs(dir);
  const std::vector<std::string> closed = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"};
  // No file that the run opens, the input or a DAT file's temporary, takes
  // the closed descriptor's place.
  const Refusal runs[] = {
      {{"-raw2mpg", "in.raw", "-"}, "\n- could not be written.\n"},
      {{"-mpg2dat", "in.mpg", "-"}, "\n- could not be written.\n"},
      {{"-cue2dat", "-track1", "disc", "-"}, "\xFE ERROR: could not write Track 1       \n\xFE completed. Track(s) written.\n\n"},
  };
  const std::set<std::string> before = Listing(dir.path());
  for (const Refusal& run : runs) {
    const RunResult result = RunSorvela(run.args, dir.path(), closed);
    EXPECT_EQ(result.status, 1) << run.args.front();
    EXPECT_TRUE(result.err.ends_with(run.message)) << result.err;
    EXPECT_EQ(ReadFile(dir / "in.raw"), inputs.raw);
    EXPECT_EQ(ReadFile(dir / "in.mpg"), inputs.stream);
    EXPECT_EQ(ReadFile(dir / "disc.bin"), Concat({EmptyRawSector(0), EmptyRawSector(1), inputs.raw}));
    EXPECT_EQ(Listing(dir.path()), before);
  }
}

TEST(StandardOutput, ScreenIsRefusedBeforeAnyOutput) {
  SKIP_ON_WINDOWS("a POSIX pseudo-terminal");
  ScratchDir dir;
  Inputs inputs(dir);
  const std::set<std::string> before = Listing(dir.path());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-raw2mpg", "in.raw", "-"},
                                               std::vector<std::string>{"-cue2raw", "-track1", "disc", "-"}}) {
    const RunResult run = RunSorvelaOnTerminal(args, dir.path());
    EXPECT_EQ(run.status, 1) << args.front();
    // The terminal makes each line feed CR LF.
    EXPECT_EQ(run.out,
              "\r\nSorvela v1.5\r\n\r\nThe output name - would write the movie to the terminal; name a file or use a "
              "pipe.\r\n\r\n")
        << args.front();
    EXPECT_EQ(Listing(dir.path()), before) << args.front();
  }
}

TEST(StandardOutput, MessagesOnAScreenWhileTheMovieGoesToAFile) {
  SKIP_ON_WINDOWS("a POSIX pseudo-terminal");
  ScratchDir dir;
  Inputs inputs(dir);
  const RunResult run =
      RunSorvelaOnTerminal({"-raw2mpg", "in.raw", "-"}, dir.path(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >movie"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "movie"), inputs.stream);
  // Standard error is the screen: the marker is the square there.
  EXPECT_NE(run.out.find("\xE2\x96\xA0 completed. - written."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\xFE'), std::string::npos) << run.out;
}

TEST(StandardOutput, InputOpenAsStandardOutputIsNotOverwritten) {
  SKIP_ON_WINDOWS("the shell's 1<> is POSIX; wine's handle of such a descriptor tells no file identity");
  ScratchDir dir;
  Inputs inputs(dir);
  // Standard output opened for reading and writing, not cut: the stream
  // would go over the very bytes being read.
  const RunResult run =
      RunSorvela({"-mpg2mpg", "in.mpg", "-"}, dir.path(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 1<>in.mpg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("\n- is the input file; it is not overwritten.\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "in.mpg"), inputs.stream);
}

TEST(StandardOutput, ReaderThatGoesAwayEndsTheRunAsSigpipeDoes) {
  ScratchDir dir;
  WriteFile(dir / "long.mpg", MpegPack(0));
  std::filesystem::resize_file(dir / "long.mpg", std::uintmax_t{8} << 30);
  const std::set<std::string> before = Listing(dir.path());
  RunningSorvela running({"-mpg2mpg", "long", "-"}, dir.path());
  // The stream has begun to arrive: its first pack start code.
  EXPECT_TRUE(running.WaitForOutput(std::string("\x00\x00\x01\xBA", 4)));
  running.CloseOutput();
  const RunResult run = running.Finish();
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  EXPECT_EQ(run.err.find("completed"), std::string::npos) << run.err;
  EXPECT_EQ(Listing(dir.path()), before);
}

TEST(StandardOutput, ReaderThatGoesAwayUnderAnIgnoredSigpipeFailsTheRun) {
  SKIP_ON_WINDOWS("a POSIX signal ignored from the start");
  ScratchDir dir;
  WriteFile(dir / "long.mpg", MpegPack(0));
  std::filesystem::resize_file(dir / "long.mpg", std::uintmax_t{8} << 30);
  RunningSorvela running({"-mpg2mpg", "long", "-"}, dir.path(), {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""});
  EXPECT_TRUE(running.WaitForOutput(std::string("\x00\x00\x01\xBA", 4)));
  running.CloseOutput();
  const RunResult run = running.Finish();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with("\n- could not be written.\n")) << run.err;
}

TEST(StandardOutput, DatFileWhoseReaderHasGoneLeavesNothingBehind) {
  ScratchDir dir;
  // More than a pipe holds, so that copying it out meets the closed pipe.
  WriteFile(dir / "in.mpg", MpegStream(400));
  const std::vector<std::string> spill = TemporaryFolderIn(dir);
  const std::set<std::string> before = Listing(dir.path());
  RunningSorvela running({"-mpg2dat", "in.mpg", "-"}, dir.path(), spill);
  running.CloseOutput();
  const RunResult run = running.Finish();
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  EXPECT_EQ(Listing(dir.path()), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

TEST(StandardOutput, DashAsTheInputNameIsAFileOfThatName) {
  ScratchDir dir;
  Inputs inputs(dir);
  WriteFile(dir / "-.mpg", inputs.stream);
  const RunResult run = RunSorvela({"-mpg2mpg", "-", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.mpg"), inputs.stream);
  EXPECT_EQ(run.err, "");
}

}  // namespace
