// What a person sees when the program runs in a terminal: the markers as
// squares, and no end of a longer progress line left behind a line that is
// written over it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// The screen that `received` leaves on a terminal: carriage return, line
// feed, ESC [K and characters of one column each (a UTF-8 sequence is one
// character; a byte that starts none is shown as itself). Trailing blanks
// are cut; any other control sequence is a fault.
std::vector<std::string> Screen(const std::string& received) {
  std::vector<std::vector<std::string>> rows(1);
  std::size_t row = 0, column = 0;
  for (std::size_t i = 0; i < received.size();) {
    const unsigned char c = static_cast<unsigned char>(received[i]);
    if (c == '\r') {
      column = 0, ++i;
    } else if (c == '\n') {
      if (++row == rows.size()) rows.emplace_back();
      ++i;
    } else if (received.compare(i, 3, "\x1B[K") == 0) {
      if (column < rows[row].size()) rows[row].resize(column);
      i += 3;
    } else if (c < 0x20) {
      ADD_FAILURE() << "unexpected control byte " << int{c} << " at " << i;
      ++i;
    } else {
      std::size_t length = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
      std::string cell = received.substr(i, length);
      if (rows[row].size() <= column) rows[row].resize(column + 1, " ");
      rows[row][column++] = cell;
      i += length;
    }
  }
  std::vector<std::string> lines;
  for (const auto& cells : rows) {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

const std::string Square = "\xE2\x96\xA0";

TEST(Terminal, ScreenShowsSquaresAndNoLeftoversOfProgressLines) {
  SKIP_ON_WINDOWS("the terminal screen: wine's console draws it with escape codes of its own");
  ScratchDir dir;
  const Bytes stream = MpegStream(6);
  WriteFile(dir / "in.raw", RawSectorsOf(stream, 0));
  WriteFile(dir / "disc.bin", Concat({EmptyRawSector(0), RawSectorsOf(stream, 1), RawSectorsOf(stream, 7)}));
  WriteText(dir / "disc.cue",
            "FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 00:00:00\nTRACK 2 MODE2/2352\nINDEX 1 00:00:01\n"
            "TRACK 3 MODE2/2352\nINDEX 1 00:00:07\n");
  struct Case {
    std::vector<std::string> args;
    std::string screen;  // lines, the square written as \xFE
    int status;
  } cases[] = {
      // The closing line is written over the last track's progress line.
      {{"-cue2mpg", "-fix", "disc", "clip"},
       "\nSorvela v1.5\n\nCUE source --> disc.cue\nMPEG destination --> clip.mpg\nExtraction method --> cue2mpg\n"
       "- Fix broken MPEG blocks enabled.\n\n"
       " Track #     mm:ss.ff     Sector Size          LBA Start        LBA End\n"
       "    0        00:00.00     2352 bytes/sector            0           2352\n"
       "    1        00:00.01     2352 bytes/sector         2352          16464\n"
       "    2        00:00.07     2352 bytes/sector        16464          30576\n\n"
       "\xFE completed. Track(s) written.\n\n"
       "\xFE 0 MPEG block correction(s) applied.\n\n",
       0},
      {{"-raw2mpg", "in", "out"},
       "\nSorvela v1.5\n\nRAW track image source --> in.raw\nMPEG destination --> out.mpg\n"
       "Extraction method --> raw2mpg\n\n"
       "\xFE 0% [00:00:00]   -> writing...\n\xFE completed. out.mpg written.\n",
       0},
      // The message is shorter than the searching line it is written over.
      {{"-raw2mpg", "in", "x/o"},
       "\nSorvela v1.5\n\nRAW track image source --> in.raw\nMPEG destination --> x/o.mpg\n"
       "Extraction method --> raw2mpg\n\nx/o.mpg could not be written.\n",
       1},
  };
  for (const Case& c : cases) {
    RunResult run = RunSorvelaOnTerminal(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.out.find('\xFE'), std::string::npos) << c.args[0];
    std::string screen = c.screen;
    for (std::size_t at; (at = screen.find('\xFE')) != std::string::npos;) screen.replace(at, 1, Square);
    EXPECT_EQ(Screen(run.out), Lines(screen)) << c.args[0];
  }
}

}  // namespace
