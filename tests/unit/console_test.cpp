#include "base/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest reads a capture back as text, which on Windows makes the pair
// "\r\n" one "\n"; the end-to-end tests check those bytes there.
bool CaptureKeepsCarriageReturnLineFeed() {
  testing::internal::CaptureStdout();
  SetTerminalOutput(false);
  Print("\r\n");
  return testing::internal::GetCapturedStdout() == "\r\n";
}

}  // namespace

TEST(Console, MarkerIsTheByteFEExceptOnATerminal) {
  testing::internal::CaptureStdout();
  SetTerminalOutput(false);
  Print("\xFE %d%%\r", 5);
  Print("\xFE %s\n", "name\xFE");
  SetTerminalOutput(true);
  Print("\xFE %s\n", "name\xFE");  // the markers of the arguments too
  SetTerminalOutput(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xFE 5%\r\xFE name\xFE\n\xE2\x96\xA0 name\xE2\x96\xA0\n");
}

TEST(Console, OnATerminalALineOverAProgressLineClearsItsRest) {
  struct Case {
    std::vector<std::string> printed;
    std::string terminal;  // what a terminal is sent; a pipe gets `printed`
  } cases[] = {
      {{"[ 5%]\r", "done.\n\n"}, "[ 5%]\rdone.\x1B[K\n\n"},
      // A line that begins below the progress line leaves it as it is.
      {{"[ 5%]\r", "\ndone.\n"}, "[ 5%]\r\ndone.\n"},
      // Progress lines overwrite each other's start on purpose.
      {{"[  ] searching\r", "[ 5%]\r", "[ 6%]\r"}, "[  ] searching\r[ 5%]\r[ 6%]\r"},
      {{"[ 5%]\r", "a\n", "b\n"}, "[ 5%]\ra\x1B[K\nb\n"},
  };
  const bool keepsPair = CaptureKeepsCarriageReturnLineFeed();
  for (const Case& c : cases) {
    if (!keepsPair && c.terminal.find("\r\n") != std::string::npos) continue;
    for (bool terminal : {false, true}) {
      testing::internal::CaptureStdout();
      SetTerminalOutput(terminal);
      for (const std::string& text : c.printed) Print("%s", text.c_str());
      SetTerminalOutput(false);
      std::string pipe;
      for (const std::string& text : c.printed) pipe += text;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), terminal ? c.terminal : pipe) << c.terminal;
    }
  }
}

TEST(Console, WithoutEscapeCodesBlanksClearTheWidestProgressLine) {
  struct Case {
    std::vector<std::string> printed;
    std::string terminal;
  } cases[] = {
      {{"\xFE 5%\r", "ok\n"}, "\xE2\x96\xA0 5%\rok  \n"},  // the marker is one character wide
      {{"[  ] searching\r", "[ 5%]\r", "done.\n"}, "[  ] searching\r[ 5%]\rdone.         \n"},
      {{"[ 5%]\r", "longer line\n"}, "[ 5%]\rlonger line\n"},
      {{"[ 5%]\r", "a\n", "b\n"}, "[ 5%]\ra    \nb\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    SetTerminalOutput(true, false);
    for (const std::string& text : c.printed) Print("%s", text.c_str());
    SetTerminalOutput(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.terminal) << c.terminal;
  }
}

TEST(Console, FatalThrowsStatusOneAfterPrinting) {
  testing::internal::CaptureStdout();
  try {
    Fatal("stop %d\n", 7);
    FAIL() << "Fatal returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "stop 7\n");
}
