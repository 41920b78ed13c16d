// The block copier in which every conversion ends.
#pragma once

#include <cstdint>

// Copies the input (InputSource) from InputPosition up to `end` in blocks of
// ReadChunkSize bytes taken from the read window, a block being copied while
// its written part (the first WriteChunkSize bytes, or under mpg2dat the 2324
// bytes it wraps in a DAT sector) lies before `end`; the last block is cut
// at `end`. The whole sectors left over follow one by one. Whole-sector
// copies without a change to their bytes are left to the kernel where it can
// copy between the two files (an input read as it lies in its file). Runs
// the corrections when they are switched on, shows the progress line and
// closes OutputStream. Returns false when the output could not be written.
bool CopyStream(std::uint64_t end);
