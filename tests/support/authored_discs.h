// Video CDs that the tests author themselves: tiny clips made by ffmpeg from
// its test sources, put on a disc by vcdxbuild as segment play items and
// movie tracks with entry points.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

enum class AuthoredKind { VideoCd2, SuperVideoCd, VideoCd11 };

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

// Makes the clips and the disc in `dir`:
// - VideoCd2: item 1 a 163-sector motion clip (segments 1 and 2), item 3 a
//   still, item 4 a high-resolution still; two movies, each with an entry
//   point besides its start.
// - SuperVideoCd: item 1 a still, item 2 a motion clip; two movies.
// - VideoCd11: two movies with an entry point each besides the start; no items.
// Fails the test when a tool fails.
AuthoredDisc AuthorDisc(AuthoredKind kind, const std::string& dir);

// Runs `command` in `dir` under a time limit; true when it succeeded.
bool RunTool(const std::string& command, const std::string& dir);
