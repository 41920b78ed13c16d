#include "disc/toc/toc_or_cue.h"

#include <gtest/gtest.h>

#include <string>

// The edges of the telling that whole runs show less directly: words split
// over lines, CR line ends, faults in a line, where the head is cut.
TEST(ReadsAsTocText, TellsByTheFirstLineOnlyOneFormatHolds) {
  const struct {
    std::string text;
    bool toc;
  } cases[] = {
      {"", false},
      {"TRACK\nMODE1\n", true},                          // the mode may follow on the next line
      {"TRACK\n01 MODE1/2048\n", false},
      {"CATALOG \"1\" TRACK AUDIO\n", true},             // the words after a catalog number tell
      {"CATALOG \"1\" FILE \"x\" BINARY\n", false},
      {"CATALOG 1 CD_DA\nFILE \"x\" BINARY\n", false},   // the rest of a broken line tells nothing
      {"CATALOG\rCD_DA\rFILE \"x\" BINARY\r", true},     // CR ends a line
      {"CATALOG\rFILE \"x\" BINARY\rCD_DA\r", false},
      {"FILE \"x\" BINARY\t\r\nCD_DA\n", false},
      {"FILE \"x.bin\"\tBINARY\nCD_DA\n", false},           // a tab before the file type
      {"FILE\t\"x.bin\"\tMOTOROLA\nTRACK MODE1\n", false},
      {"FILE \"x\" BINARY2\nCD_DA\n", true},
      {"FILE \"x\"\nCD_DA\n", true},
      {"FILE\nBINARY\nCD_DA\n", true},
      {"BINARY\nCD_DA\n", true},
      {"FILES \"x\" BINARY\nCD_DA\n", true},
      {"@ CD_DA\nTRACK 1 AUDIO\n", false},               // a line that begins with a fault is passed over
      {"\"open CD_DA\nTRACK 1 AUDIO\n", false},
      {"99999999999999999999 CD_DA\nTRACK MODE1\n", true},
      {"cd_da\nTRACK 1 AUDIO\n", false},
      {"CD_TEXT {\n", true},
      {"CD_TEXT\n{\n", true},
      {"CD_TEXT }\nTRACK 1 AUDIO\n", false},
      {"TRACK MODE0\nTRACK 1 AUDIO\n", false},
      {"TRACK 1:2:3\nTRACK MODE1\n", true},
      {"  // comment\n", true},
      {"/ one slash\n/\n", false},
      {"REM x // y\n", false},
      {"REM\n//\n", true},
      {"TITLE \"//\"\n", false},
      {"CATALOG \"0000000000000\" // c\n", false},
      {"CATALOG \"0000000000000\"", false},
      {"FIRST_TRACK_NO", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsAsTocText(c.text), c.toc) << c.text;
}
