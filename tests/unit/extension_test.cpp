/*
 * Pins down when a name counts as having an extension and how text turns into an int.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/name_rules.h"

// Both slashes separate components, but a trailing one opens no empty component: "x.y/" is judged
// as "x.y" and has an extension.
TEST(HasExtension, LooksOnlyInTheLastComponent) {
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {
      {"movie", false},        {"movie.cue", true},     {"movie.", true},      {".hidden", true},
      {"", false},             {"dir.old\\movie", false}, {"movie.\\", true},  {"dir\\", false},
      {"./movie", false},      {"out.d/clip", false},   {"out.d/clip.mpg", true}, {"x.y/", true},
      {"a\\\\", false},        {"C:movie", false},      {"/", false},          {"a.b/c\\d", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasExtension(c.name), c.expected) << c.name;
}

TEST(ReadNumber, FollowsTheNumberRule) {
  EXPECT_EQ(ReadNumber("2336"), 2336);
  EXPECT_EQ(ReadNumber("  +12x"), 12);
  EXPECT_EQ(ReadNumber("-7"), -7);
  EXPECT_EQ(ReadNumber("abc"), 0);
  EXPECT_EQ(ReadNumber("-"), 0);
  // Values beyond the range of int clamp to the nearer limit instead of wrapping.
  EXPECT_EQ(ReadNumber("99999999999999999999"), INT_MAX);
  EXPECT_EQ(ReadNumber("-99999999999999999999"), INT_MIN);
  EXPECT_EQ(ReadNumber("-2147483648"), INT_MIN);
}
