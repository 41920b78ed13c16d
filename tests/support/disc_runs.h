// What the disc image tests look at after a run: the files of its folder,
// the track listing and the opening lines it printed, the MPEG files it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

// The names in the folder, sorted.
std::vector<std::string> FilesIn(const ScratchDir& dir);

// The listing a run prints, from its heading to the blank line after the rows.
std::string ListingOf(const std::string& out);

// A file name and the stream it must hold.
using Movie = std::pair<const char*, const Bytes*>;

// Every `movies` file exists with its stream; every other out* file of the
// folder is empty.
void ExpectMovies(const ScratchDir& dir, const std::vector<Movie>& movies);

// The banner and the three opening lines of cue2mpg from `input` to out.mpg.
std::string Cue2MpgOpening(const std::string& input);

// Runs cue2mpg of `input` in `dir` and expects it refused with the opening
// lines and "Error in <problem>.", status 1, the folder as it was.
void ExpectRefusedBeforeAnyOutput(const ScratchDir& dir, const std::string& input, const std::string& problem);

// Runs cue2mpg -fix of `input` in `dir` and expects it to succeed with two
// corrections, to list `listing` (any listing when empty) and to write
// `movies`.
void ExpectMoviesUnderFix(const ScratchDir& dir, const std::string& input, const std::string& listing,
                          const std::vector<Movie>& movies);
