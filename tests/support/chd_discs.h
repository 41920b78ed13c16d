// CHD images that the tests make with chdman from discs they author, and
// what chdman extractcd writes back from each: the CUE sheet and BIN that
// a CHD stands for.
#pragma once

#include <gtest/gtest.h>

#include <string>

// True when chdman is installed.
bool CanMakeChds();

enum class ChdDisc {
  Items,       // a Video CD 2.0 with segment play items (see AuthorDisc)
  Sample,      // the sample disc of examples/vcd
  AudioVideo,  // the sample disc's tracks, then two audio tracks: one with
               // its pregap in the BIN (INDEX 00), one with a PREGAP line
};

// Writes the disc as `name`.cue and `name`.bin into `dir`, authoring it
// where needed; returns the sheet's name within `dir`. Fails the test, and
// stops at once, when a tool fails.
std::string WriteChdDisc(ChdDisc disc, const std::string& dir, const std::string& name);

// chdman createcd of `sheet` into `chd` with `options` (e.g. "-c cdzl"),
// names relative to `dir`; on failure, what chdman printed.
testing::AssertionResult CreateChd(const std::string& dir, const std::string& sheet, const std::string& chd,
                                   const std::string& options);

// chdman extractcd of `chd` into `cue` and the BIN beside it (same base
// name, .bin); on failure, what chdman printed.
testing::AssertionResult ExtractChd(const std::string& dir, const std::string& chd, const std::string& cue);
