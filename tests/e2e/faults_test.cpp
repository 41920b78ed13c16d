// Bad surroundings: full disks, outputs that would destroy the input,
// directories, unreadable files and sizes that cannot work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// One input of each kind, all holding the same stream.
struct Inputs {
  // Initialised before the constructor body runs, so every file below is built from the same
  // bytes. Tests compare converted output with it.
  Bytes stream = MpegStream(12);
  explicit Inputs(const ScratchDir& dir) {
    const Bytes raw = RawSectorsOf(stream, 0);
    WriteFile(dir / "in.raw", raw);
    WriteFile(dir / "in.mpg", stream);
    // The argument is the size of the whole DAT file: the 44 header bytes plus the sectors, here
    // 44 + 12 * 2352 = 28268.
    WriteFile(dir / "in.dat", Concat({DatHeaderFor(44 + raw.size()), raw}));
    Bytes cif;
    // Each 2352-byte sector loses its first 16 bytes (sync and header) and its last 4, since 16 +
    // 2332 = 2348.
    for (std::size_t offset = 0; offset < raw.size(); offset += 2352) cif = Concat({cif, Slice(raw, offset + 16, 2332)});
    WriteFile(dir / "in.cif", cif);
    // Two empty sectors come first, so the stream starts at sector 2, which is what INDEX 1
    // 00:00:02 of track 2 says. Rows count from 0, so -track1 picks the stream and not the empty
    // sectors. Moving the stream means changing the sheet too.
    WriteFile(dir / "disc.bin", Concat({EmptyRawSector(0), EmptyRawSector(1), RawSectorsOf(stream, 2)}));
    WriteText(dir / "disc.cue", "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\nINDEX 1 00:00:02\n");
  }
};

// The input must be a name that Inputs writes.
struct Conversion {
  const char* option;
  const char* input;
};

// Shared by the full disk, size limit and same-file tests. The cue modes are left out because they
// also take a track option and report a failed write in other words.
const Conversion SingleFile[] = {{"-raw2mpg", "in.raw"}, {"-raw2dat", "in.raw"}, {"-cif2mpg", "in.cif"},
                                 {"-mpg2mpg", "in.mpg"}, {"-mpg2dat", "in.mpg"}, {"-dat2mpg", "in.dat"}};

TEST(Faults, FullDiskEndsWithCouldNotBeWrittenNeverCompleted) {
  ScratchDir dir;
  Inputs inputs(dir);
  if (!MakeFullDevice(dir / "full")) GTEST_SKIP() << "a device node of its own needs root";
  // The link gives the device a name with an extension, so the program appends none and opens the
  // device itself. The relative target is resolved from the link's own directory.
  std::filesystem::create_symlink("full", dir / "full.out");
  for (const Conversion& c : SingleFile) {
    RunResult run = RunSorvela({c.option, c.input, "full.out"}, dir.path());
    EXPECT_TRUE(run.out.ends_with("\r\nfull.out could not be written.\n")) << c.option << run.out;
    EXPECT_EQ(run.out.find("completed"), std::string::npos) << c.option;
    EXPECT_EQ(run.status, 1) << c.option;
  }
  for (const char* option : {"-cue2mpg", "-cue2raw", "-cue2dat"}) {
    RunResult run = RunSorvela({option, "-track1", "disc", "full.out"}, dir.path());
    // Searched for anywhere in the output, while the single-file message above must be the last
    // thing printed.
    EXPECT_NE(run.out.find("\xFE ERROR: could not write Track 1       \n"), std::string::npos) << option << run.out;
    EXPECT_EQ(run.status, 1) << option;
  }
  // A failed run that deleted or replaced its output would take away the device node or the link,
  // so both must still be there.
  EXPECT_TRUE(std::filesystem::is_character_file(dir / "full"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "full.out"));
}

// A file size limit makes writes fail (with SIGXFSZ ignored): through the
// kernel's copy of whole sectors as through the program's own writes.
TEST(Faults, FileSizeLimitIsAWriteFailure) {
  ScratchDir dir;
  Inputs inputs(dir);
  // Bash takes the first word after the script as $0, the program, and the rest as $@. The ignored
  // signal and the limit both survive exec. Without the trap, SIGXFSZ would kill the program
  // before it could report anything. The limit of 8 blocks of 1024 bytes, 8192 in all, is far
  // below what twelve sectors need.
  const std::vector<std::string> limited{"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""};
  for (const Conversion& c : SingleFile) {
    RunResult run = RunSorvela({c.option, c.input, "out.bin"}, dir.path(), limited);
    EXPECT_TRUE(run.out.ends_with("\r\nout.bin could not be written.\n")) << c.option << run.out;
    EXPECT_EQ(run.status, 1) << c.option;
  }
  RunResult run = RunSorvela({"-cue2raw", "-track1", "disc", "out.bin"}, dir.path(), limited);
  EXPECT_NE(run.out.find("\xFE ERROR: could not write Track 1       \n"), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 1);
}

TEST(Faults, OutputThatCannotSeekKeepsTheTemplateHeader) {
  ScratchDir dir;
  Inputs inputs(dir);
  ASSERT_EQ(mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
  // The test holds a writing end of its own until the program has ended, so
  // the reader sees the end of the data only then, also when the program
  // ends before it ever opens the FIFO.
  const int readEnd = open((dir / "pipe.dat").c_str(), O_RDONLY | O_NONBLOCK);
  // This blocking open returns at once only because the reading end is already open. The reading
  // end came first with O_NONBLOCK, as a plain open would have waited for a writer.
  const int ownWriteEnd = open((dir / "pipe.dat").c_str(), O_WRONLY);
  ASSERT_GE(readEnd, 0);
  ASSERT_GE(ownWriteEnd, 0);
  // Back to blocking reads: with O_NONBLOCK left on, an empty pipe would make read fail with
  // EAGAIN and end the loop before the program had written.
  fcntl(readEnd, F_SETFL, 0);
  Bytes received;
  // Drains the pipe while the program runs, so a full pipe buffer cannot block it. Only this
  // thread touches the received bytes until the join.
  std::thread reader([&] {
    std::uint8_t chunk[65536];
    ssize_t got;
    while ((got = read(readEnd, chunk, sizeof chunk)) > 0) received.insert(received.end(), chunk, chunk + got);
  });
  RunResult run = RunSorvela({"-raw2dat", "in.raw", "pipe.dat"}, dir.path());
  // Must come before the join: while this end is open, read never returns 0 and the thread would
  // not finish.
  close(ownWriteEnd);
  reader.join();
  close(readEnd);
  EXPECT_EQ(run.status, 0);
  const Bytes raw = ReadFile(dir / "in.raw");
  // The header goes out first and cannot be rewritten in a pipe, so it still gives 44 + 422395680
  // bytes, although only 28268 arrive.
  Bytes header = DatHeaderFor(44 + 179590 * 2352);  // the sizes the template carries
  EXPECT_EQ(received, Concat({header, raw}));
}

TEST(Faults, OutputThatNamesTheInputIsRefusedAndTheInputKept) {
  ScratchDir dir;
  Inputs inputs(dir);
  for (const Conversion& c : SingleFile) {
    const Bytes before = ReadFile(dir / c.input);
    std::filesystem::remove(dir / "link");
    std::filesystem::create_hard_link(dir / c.input, dir / "link");
    // The same file under its own name, under another spelling of the path and as a hard link.
    // Comparing names alone would miss the last two.
    for (std::string output : {std::string(c.input), "./" + std::string(c.input), std::string("link")}) {
      if (output == "link") output = "link.";  // a name with an extension, so none is appended
      // Creating a hard link fails when the name exists, so the one left by the previous
      // conversion goes first.
      std::filesystem::remove(dir / "link.");
      if (output == "link.") std::filesystem::create_hard_link(dir / c.input, dir / "link.");
      RunResult run = RunSorvela({c.option, c.input, output}, dir.path());
      EXPECT_TRUE(run.out.ends_with("\n" + output + " is the input file; it is not overwritten.\n")) << run.out;
      EXPECT_EQ(run.status, 1) << c.option << " " << output;
      EXPECT_EQ(ReadFile(dir / c.input), before) << c.option << " " << output;
    }
  }
}

TEST(Faults, DirectoryAsInputOrAsTheImageOfASheet) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder.raw");
  RunResult run = RunSorvela({"-raw2mpg", "folder.raw", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("folder.raw could not be opened.\nFile could be missing.\n\n")) << run.out;
  EXPECT_EQ(run.status, 1);

  std::filesystem::create_directory(dir / "image.bin");
  WriteText(dir / "disc.cue", "FILE image.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\n");
  run = RunSorvela({"-cue2mpg", "disc", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("image.bin could not be opened or accessed.\n"
                                "The filename specified inside the CUE file could be wrong\n\n"))
      << run.out;
  EXPECT_EQ(run.status, 1);
  // The directory is now the input itself, with no sheet naming it, so the second line of the
  // message differs from the one above.
  run = RunSorvela({"-cue2mpg", "image.bin", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("image.bin could not be opened or accessed.\nFile may not exist.\n\n")) << run.out;
  EXPECT_EQ(run.status, 1);
}

// Also through a symbolic link. A run that waited for a writer would be
// killed at the limit.
TEST(Faults, FifoAsInputIsRefusedWithoutWaitingForAWriter) {
  SKIP_ON_WINDOWS("FIFOs are not files there");
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
  // Opening the link leads to the same FIFO, so a check that looked only at the link itself would
  // miss it.
  std::filesystem::create_symlink("pipe.raw", dir / "link.raw");
  for (const char* input : {"pipe.raw", "link.raw"}) {
    for (const char* mode : {"-raw2mpg", "-cue2mpg"}) {
      RunResult run = RunSorvela({mode, input, "out"}, dir.path(), {}, std::chrono::seconds{20});
      EXPECT_TRUE(run.out.ends_with(std::string(input) + " is a FIFO (named pipe), which a conversion cannot read.\n\n"))
          << run.out;
      EXPECT_EQ(run.status, 1) << mode << " " << input;
      EXPECT_FALSE(FileExists(dir / "out.mpg")) << mode << " " << input;
    }
  }
}

TEST(Faults, UnreadableInput) {
  SKIP_ON_WINDOWS("permission bits, and a run as another user");
  ScratchDir dir;
  Inputs inputs(dir);
  // The other user must be able to enter the directory. Otherwise the open would fail there and
  // the test would pass without trying the file's own permissions.
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "in.raw").c_str(), 0);
  // Root reads everything: a run as root goes as nobody instead.
  const auto wrapper = UnprivilegedWrapper();
  if (!wrapper) GTEST_SKIP() << "setpriv is needed to drop root";
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "never-written.mpg"}, dir.path(), *wrapper);
  EXPECT_TRUE(run.out.ends_with("in.raw could not be opened.\nFile could be missing.\n\n")) << run.out;
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "never-written.mpg"));
}

TEST(Faults, ReadErrorEndsTheRun) {
  ScratchDir dir;
  // Reading this process's own memory from offset 0 fails with EIO.
  std::filesystem::create_symlink("/proc/self/mem", dir / "mem.cue");
  // The open succeeds and only the read fails, hence "could not be read" here and not "could not
  // be opened".
  RunResult run = RunSorvela({"-cue2mpg", "mem.cue", "out"}, dir.path());
  EXPECT_TRUE(run.out.ends_with("\nmem.cue could not be read.\n")) << run.out;
  EXPECT_EQ(run.status, 1);
}

TEST(Sizes, SizesThatCannotWorkAreRefusedBeforeAnyOutput) {
  ScratchDir dir;
  Inputs inputs(dir);
  // The write limit is one block: a single sector for raw2mpg, and for raw2dat as many whole
  // sectors as fit in 32705 bytes. That gives 13 * 2352 = 30576 by default and 14 * 2336 = 32704
  // with -r2336. The first case forces only the read size, so the default write size of 2324 no
  // longer fits in 1000.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-raw2mpg", "-r1000"}, "Write sector size 2324 is out of range: 1 to 1000 bytes, the size of one block read."},
      {{"-raw2mpg", "-w3000"}, "Write sector size 3000 is out of range: 1 to 2352 bytes, the size of one block read."},
      {{"-raw2mpg", "-r40000"}, "Read sector size 40000 is out of range: 1 to 32705 bytes."},
      {{"-raw2dat", "-r32706"}, "Read sector size 32706 is out of range: 1 to 32705 bytes."},
      {{"-raw2mpg", "-r-1"}, "Read sector size -1 is out of range: 1 to 32705 bytes."},
      {{"-raw2dat", "-w-5"}, "Write sector size -5 is out of range: 1 to 30576 bytes, the size of one block read."},
      {{"-raw2dat", "-w40000"}, "Write sector size 40000 is out of range: 1 to 30576 bytes, the size of one block read."},
      {{"-raw2dat", "-r2048"},
       "Sectors of 2048 bytes cannot go into a DAT file: it holds sectors of 2352 bytes, made from sectors of 2352 or "
       "2336 bytes."},
      {{"-raw2dat", "-r2336", "-w2336"},
       "Write sector size 2336 cannot be used for a DAT file: its sectors are written whole, 32704 bytes per block "
       "read."},
  };
  for (Case& c : cases) {
    // Options come first, then input and output. The output has no extension, so the check below
    // looks for both names the program could have made.
    c.args.insert(c.args.end(), {"in.raw", "out"});
    RunResult run = RunSorvela(c.args, dir.path());
    EXPECT_TRUE(run.out.ends_with("\n\n" + c.message + "\n")) << run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(FileExists(dir / "out.mpg") || FileExists(dir / "out.dat"));
  }
}

TEST(Sizes, ReadSizesAtTheEndsOfTheRangeAreAccepted) {
  ScratchDir dir;
  const Bytes raw = RawSectorsOf(MpegStream(14), 0);  // 32,928 bytes, the stream from byte 24
  WriteFile(dir / "big.raw", raw);
  // In the first case the block read from byte 24 ends at 32729, and another 2324 bytes would
  // reach 35053, past the 32928 in the file, so one write is all there is. In the second, single
  // bytes leave nothing over and all 32904 bytes from the pack start are copied.
  struct Case {
    std::vector<std::string> args;
    Bytes written;
  } cases[] = {
      // One block of one 32705-byte sector from the pack start; the next
      // block's 2324 bytes would pass the end.
      {{"-raw2mpg", "-r32705"}, Slice(raw, 24, 2324)},
      {{"-raw2mpg", "-r1", "-w1"}, Slice(raw, 24, raw.size() - 24)},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.end(), {"big.raw", "out"});
    RunResult run = RunSorvela(c.args, dir.path());
    EXPECT_EQ(run.status, 0) << c.args[1] << run.out;
    EXPECT_EQ(ReadFile(dir / "out.mpg"), c.written) << c.args[1];
  }
}

TEST(Sizes, FixedSizeConversionsOnlyShowForcedSizes) {
  ScratchDir dir;
  Inputs inputs(dir);
  // Neither size would be accepted by raw2mpg. Here they are only echoed, and the output must
  // still be the complete stream.
  RunResult run = RunSorvela({"-dat2mpg", "-r-5", "-w99999", "in.dat", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("- User defined read sector size: -5 bytes\n- User defined write sector size: 99999 bytes\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir / "out.mpg"), inputs.stream);
}

}  // namespace
