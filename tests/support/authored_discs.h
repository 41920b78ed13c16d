// Video CDs that the tests author themselves: tiny clips made by ffmpeg from
// its test sources, put on a disc by vcdxbuild as segment play items and
// movie tracks with entry points.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/external_tools.h"
#include "tests/support/fixtures.h"

enum class AuthoredKind { VideoCd2, SuperVideoCd, VideoCd11 };

// "VideoCd2", "SuperVideoCd", "VideoCd11": the kind in test names and
// messages.
const char* AuthoredKindName(AuthoredKind kind);
inline void PrintTo(AuthoredKind kind, std::ostream* out) { *out << AuthoredKindName(kind); }

// A segment play item as authored: the clip's file and its first segment.
struct AuthoredItem {
  std::string clip;
  int number;
};

struct AuthoredDisc {
  std::string sheet;  // disc.cue, naming disc.bin, in the folder it was made in
  std::vector<AuthoredItem> items;
};

// True when ffmpeg and vcdxbuild are installed.
bool CanAuthorDiscs();

#define SKIP_WITHOUT_AUTHORING_TOOLS() \
  if (!CanAuthorDiscs()) GTEST_SKIP() << "ffmpeg or vcdxbuild (vcdimager) is not installed"

// Makes the clips and the disc in `dir`:
// - VideoCd2: item 1 a 163-sector motion clip (segments 1 and 2), item 3 a
//   still, item 4 a high-resolution still; two movies, the first of 2 s
//   with two entry points besides its start (INDEX 02 and 03 lines of the
//   sheet), the second of 1 s with one.
// - SuperVideoCd: item 1 a still, item 2 a motion clip; two movies of 1 s
//   with an entry point each besides the start.
// - VideoCd11: two movies of 1 s with an entry point each besides the start;
//   no items.
// Fails the test, and stops at once, when a tool fails: callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void AuthorDisc(AuthoredKind kind, const std::string& dir, AuthoredDisc& disc);
