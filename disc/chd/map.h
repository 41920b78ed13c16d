// The hunk map of a CHD: where each hunk's bytes are and how they are
// stored, read from v5's compressed (Huffman-coded) or uncompressed map or
// from v3/v4's 16-byte entries, and checked against the file before any hunk
// is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/system_file.h"

class LayoutRefusal;

// Where one hunk's bytes are and how they are stored, once the map is read
// (self references already followed to the hunk they copy).
struct ChdHunkEntry {
  enum class Kind : std::uint8_t {
    Compressed,  // `length` bytes at `offset`, in the codec of slot `codec`
    Stored,      // hunk bytes at `offset`, as they are
    Mini,        // the 8-byte big-endian value `offset` repeated (v3/v4)
    Zero,        // not stored: all zeros (v5 uncompressed map, value 0)
  };
  Kind kind = Kind::Zero;
  std::uint8_t codec = 0;
  bool checked = false;  // `crc` applies (CRC-16 in v5, CRC-32 in v3/v4)
  std::uint32_t length = 0;
  std::uint64_t offset = 0;
  std::uint32_t crc = 0;
};

// What the header says about the map.
struct ChdMapPlace {
  int version = 5;
  std::uint64_t offset = 0;  // v5: of the map; v3/v4: the header's length, where the map begins
  std::uint32_t hunkBytes = 0;
  std::uint32_t hunkCount = 0;
  std::uint64_t fileSize = 0;
  // The codec tag of each slot, 0 when empty; v5 with slot 0 empty has the
  // uncompressed map. v3/v4 give their one codec (zlib) in slot 0.
  std::array<std::uint32_t, 4> codecs{};
};

// Reads and checks the map: every entry's bytes inside the file, every
// compressed length within the hunk size, every copy of an earlier hunk,
// every codec slot used named; no parent references (the file names no
// parent when this is called). A fault is refused through `refuse`.
std::vector<ChdHunkEntry> ReadChdMap(SystemFile file, const ChdMapPlace& place, const LayoutRefusal& refuse);
