// CUE sheets saved as UTF-16: the shared samples (a BIN under a Japanese
// name, each byte order, with and without a byte-order mark) list the rows
// of their UTF-8 twin, and the encodings and faults that cannot be read
// are refused with what is wrong, before any output exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Runs the program on sheets whose bytes are spelled out by hand and judges the decoder by the
// printed text, the exit status and the files left behind. Good sheets prove themselves through
// what follows from them: the right rows, or the right image opened. Bad ones go through one
// table, in which an entry pairs the sheet's bytes with the whole message expected and may first
// set up the scratch folder.
const std::string SharedSamples = SORVELA_SHARED_SAMPLES;

TEST(Utf16CueSheet, SharedSamplesListTheRowsOfTheirUtf8Twin) {
  const std::string folder = SharedSamples + "/utf16-cue";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no shared samples at " << folder;
  ScratchDir dir;
  // Starts follow from the times at 75 sectors a second: 00:04.00 is sector 300, and 300 * 2352 =
  // 705600.
  const std::string expected =
      ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 705600) + ListingRow(1, "00:04.00", 2352, 705600, 1058400) +
      ListingRow(2, "00:06.00", 2352, 1058400, 2352000) + "\n";
  for (const char* sheet : {"vcd-utf8-bom.cue", "vcd-utf16le-bom.cue", "vcd-utf16be-bom.cue", "vcd-utf16le-nobom.cue",
                            "vcd-utf16le-bom-file-first.cue"}) {
    // No sheet here has a row 9, so the run only lists its rows.
    RunResult run = RunSorvela({"-cue2raw", "-track9", folder + "/" + sheet, "out"}, dir.path());
    EXPECT_EQ(ListingOf(run.out), expected) << sheet << "\n" << run.out;
  }
}

// A name beyond ASCII is opened as UTF-8, the way Linux spells it.
TEST(Utf16CueSheet, NameBeyondAsciiOpensItsFile) {
  ScratchDir dir;
  const Bytes sector = EmptyRawSector(0);
  WriteFile(dir / "\xE3\x83\x93\xF0\x9F\x92\xBF.bin", Concat({sector, sector, sector}));
  // FILE "ビ💿.bin" BINARY, TRACK 01 MODE2/2352 and two INDEX lines, UTF-16LE.
  Bytes sheet{0xFF, 0xFE};
  for (char c : std::string("FILE \"")) sheet.insert(sheet.end(), {static_cast<std::uint8_t>(c), 0});
  // Code units 30D3, D83D and DCBF: the disc sign needs a surrogate pair, which must become the
  // one four-byte sequence F0 9F 92 BF of the name on disk.
  sheet.insert(sheet.end(), {0xD3, 0x30, 0x3D, 0xD8, 0xBF, 0xDC});
  for (char c : std::string(".bin\" BINARY\r\nTRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\r\nINDEX 02 00:00:01\r\n"))
    sheet.insert(sheet.end(), {static_cast<std::uint8_t>(c), 0});
  WriteFile(dir / "disc.cue", sheet);
  RunResult run = RunSorvela({"-cue2raw", "-track1", "disc.cue", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir / "out.raw"), Concat({sector, sector}));
}

struct BrokenSheet {
  const char* name;
  Bytes sheet;
  std::string message;
  // Runs after the sheet is written and before the image is made, so a case can put something else
  // in the image's place.
  std::function<void(const ScratchDir&)> prepare = [](const ScratchDir&) {};
};

// ASCII text as UTF-16LE behind its mark, then `tail` as it is.
Bytes Utf16Sheet(const std::string& text, const Bytes& tail = {}) {
  // The mark and each character take 2 bytes, so a tail behind "REM " begins at byte 2 + 4 * 2 =
  // 10, the offset the messages give.
  Bytes bytes{0xFF, 0xFE};
  for (char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
  return Concat({bytes, tail});
}

// The sizes in the table rest on these 58 characters: 2 + 116 + 1 = 119 bytes for the odd count.
// It must stay above the table, whose initialiser reads it.
const std::string Lines = "FILE \"x.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n";

const std::vector<BrokenSheet> BrokenSheets{
    {"Utf32LittleEndian", Bytes{0xFF, 0xFE, 0x00, 0x00, 'F', 0, 0, 0},
     "Error in CUE file!  The sheet is saved as UTF-32, which is not read: save it as UTF-8 or UTF-16.\n\n"},
    {"Utf32BigEndian", Bytes{0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 'F'},
     "Error in CUE file!  The sheet is saved as UTF-32, which is not read: save it as UTF-8 or UTF-16.\n\n"},
    {"OddByteCount", Utf16Sheet(Lines, {'x'}), "Error in CUE file!  UTF-16 text with an odd number of bytes (119).\n\n"},
    {"HighSurrogateAlone", Utf16Sheet("REM ", {0x3D, 0xD8, 'x', 0}),
     "Error in CUE file!  UTF-16 text with a high surrogate without its low one (0xD83D) at byte 10.\n\n"},
    {"HighSurrogateAtTheEnd", Utf16Sheet("REM ", {0x3D, 0xD8}),
     "Error in CUE file!  UTF-16 text with a high surrogate without its low one (0xD83D) at byte 10.\n\n"},
    {"LowSurrogateAlone", Utf16Sheet("REM ", {0xBF, 0xDC}),
     "Error in CUE file!  UTF-16 text with a low surrogate without its high one (0xDCBF) at byte 10.\n\n"},
    {"NulCharacter", Utf16Sheet("REM ", {0, 0, 'x', 0}),
     "Error in CUE file!  UTF-16 text with a NUL character (0x0000) at byte 10.\n\n"},
    {"LargerThanASheet", Utf16Sheet(Lines + std::string(1 << 19, ' ')),
     "Error in CUE file!  UTF-16 text of 1048694 bytes, more than the 1048576 a sheet may have.\n\n"},
    // Opening a FIFO would wait for a writer.
    {"ImageThatIsAFifo", Bytes(Lines.begin(), Lines.end()),
     "x.bin is a FIFO (named pipe), which a conversion cannot read.\n\n",
     [](const ScratchDir& dir) {
       SKIP_ON_WINDOWS("FIFOs are not files there");
       ASSERT_EQ(mkfifo((dir / "x.bin").c_str(), 0600), 0);
     }},
};

class BrokenCueSheet : public testing::TestWithParam<BrokenSheet> {};

TEST_P(BrokenCueSheet, IsRefusedSayingWhatIsWrong) {
  const BrokenSheet& broken = GetParam();
  ScratchDir dir;
  WriteFile(dir / "disc.cue", broken.sheet);
  broken.prepare(dir);
  // A skip inside the callback only leaves the callback, so the test has to stop here itself.
  if (IsSkipped()) return;
  // Without an image, a complaint about the missing file could stand in for the expected message.
  if (!FileExists(dir / "x.bin")) WriteFile(dir / "x.bin", Bytes(20 * 2352, 0x00));
  // Taken once sheet and image are in place, so a file added by the run shows up as a difference.
  const std::vector<std::string> before = FilesIn(dir);
  RunResult run = RunSorvela({"-cue2mpg", "disc.cue", "out"}, dir.path());
  EXPECT_EQ(run.out, Cue2MpgOpening("disc.cue") + broken.message);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(FilesIn(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenCueSheet, testing::ValuesIn(BrokenSheets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
