// Telling a cdrdao TOC file from a CUE sheet by its text. Both may begin
// with CATALOG, and either may hold a broken line before the lines that
// tell it, so each line is told by its first word.
#pragma once

#include <string_view>

// True when the first line that only one of the formats holds is a TOC
// file's: TRACK and a mode (a sheet's TRACK has a number there), a disc type
// (CD_DA, CD_ROM, CD_ROM_XA, CD_I), FIRST_TRACK_NO, a CD_TEXT block or a
// piece (DATAFILE, AUDIOFILE, SILENCE, ZERO, FIFO, START). A sheet's lines are
// TRACK with a number and FILE lines ending in a file type (BINARY,
// MOTOROLA, WAVE, AIFF, MP3). CATALOG "..." and the words after it on its
// line are passed over, as are REM lines and any other line. When no line
// tells, a line that is a // comment, which a sheet does not hold, tells a
// TOC file; otherwise the text is a sheet's.
bool ReadsAsTocText(std::string_view head);
