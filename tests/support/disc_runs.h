// What the tests of the disc readers look at in a run: the listing it
// printed, the files left in the scratch folder, the opening lines.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_sorvela.h"

// The listing a run prints, from its heading to the blank line after the rows.
std::string ListingOf(const std::string& out);

// The names in the folder, sorted.
std::vector<std::string> FilesIn(const ScratchDir& dir);

// The banner and the three opening lines of cue2mpg from `input` to out.mpg.
std::string Cue2MpgOpening(const std::string& input);
