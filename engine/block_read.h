// Reading one block of the input, for the copier and for the pack test that
// replaces a broken block.
#pragma once

#include <cstdint>

// A block of input bytes; length 0 means that there is none.
struct Block {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

// Reads the next block of InputStream (from InputPosition, where the stream
// must stand): `length` bytes, or fewer when `end` comes first, and moves
// InputPosition past the bytes asked for, so that a copy ends exactly at
// `end`. An empty block when the input ended before the bytes asked for
// arrived, which ends the copy so that no stale bytes reach the output.
Block ReadBlock(std::uint32_t length, std::uint64_t end);
