#include "base/console.h"

#include <gtest/gtest.h>

TEST(Console, MarkerIsTheByteFEExceptOnATerminal) {
  testing::internal::CaptureStdout();
  SetMarkerForTerminal(false);
  Print("\xFE %d%%\r", 5);
  SetMarkerForTerminal(true);
  Print("\xFE %s\n", "name\xFE");  // only the format's marker is the console's
  SetMarkerForTerminal(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xFE 5%\r\xE2\x96\xA0 name\xFE\n");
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
