/*
 * Checks how a track or item number is worked into the name of an output file. Each case resets
 * the run state, puts a template in RunSettings.OutputNameTemplate and calls the naming function,
 * whose result is then read from RunSettings.OutputName.
 */
#include "disc/model/track_names.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "base/run_settings.h"

TEST(MakeTrackOutputName, PutsTheNumberBeforeTheLastComponentsDot) {
  struct Case {
    const char* templateName;
    int track;
    const char* expected;
  } cases[] = {
      {"clip.mpg", 1, "clip01.mpg"},           {"clip.mpg", 97, "clip97.mpg"},
      {"my.clip.mpg", 2, "my.clip02.mpg"},     {"out.d/clip.mpg", 2, "out.d/clip02.mpg"},
      {"out.d\\clip.mpg", 3, "out.d\\clip03.mpg"}, {"movie.\\", 4, "movie04.\\"},
      {"x.y/", 5, "x05.y/"},                   {"clip.", 6, "clip06."},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunSettings.OutputNameTemplate = c.templateName;
    MakeTrackOutputName(c.track);
    EXPECT_EQ(RunSettings.OutputName, c.expected) << c.templateName;
    // The second call has to start from the template again, not from the name just made: clip.mpg
    // gives clip01.mpg both times, not clip0101.mpg.
    MakeTrackOutputName(c.track);
    EXPECT_EQ(RunSettings.OutputName, c.expected) << "names must not accumulate numbers";
  }
}

// A separator that ends the name starts no new, empty component: x.y/ with item 3 becomes
// x-item0003.y/.
TEST(MakeItemOutputName, PutsTheFourDigitItemNumberBeforeTheLastComponentsDot) {
  struct Case {
    const char* templateName;
    int item;
    const char* expected;
  } cases[] = {
      {"movie.mpg", 1, "movie-item0001.mpg"},
      {"out.d\\menu.dat", 1980, "out.d\\menu-item1980.dat"},
      {"x.y/", 3, "x-item0003.y/"},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunSettings.OutputNameTemplate = c.templateName;
    MakeItemOutputName(c.item);
    EXPECT_EQ(RunSettings.OutputName, c.expected) << c.templateName;
  }
}
