// The blocks of the input, for the copier and for the pack test that
// replaces a broken block: views into the read window, TransferBuffer.
#pragma once

#include <cstdint>

// A block of input bytes; length 0 means that there is none. It stays valid
// until the read window moves on (see ReadWindowHolds).
struct Block {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

// Forgets what TransferBuffer holds, after something else used it (the
// locator searches in it).
void DiscardReadWindow();

// Whether the next block (as ReadBlock would take it) lies in the read window
// already. When it does not, ReadBlock fills the window anew, and every block
// taken before becomes invalid.
bool ReadWindowHolds(std::uint32_t length, std::uint64_t end);

// The next block of the input from InputPosition: `length` bytes, or fewer
// when `end` comes first, and moves InputPosition past the bytes asked for,
// so that a copy ends exactly at `end`. The window is filled with as many
// whole blocks as it takes, up to `end`. An empty block when the input ended
// before the bytes asked for arrived, which ends the copy so that no stale
// bytes reach the output.
Block ReadBlock(std::uint32_t length, std::uint64_t end);
