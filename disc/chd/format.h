// What the parts of the CHD reader share: big-endian fields, the codec tags
// and whole reads at a position of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/system_file.h"

// The `width`-byte big-endian number at `at` of `bytes`, which the caller
// has checked to hold it.
std::uint64_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width);

// A four-letter tag (codec or metadata) as the file stores it.
constexpr std::uint32_t ChdTag(const char (&letters)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(letters[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(letters[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(letters[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(letters[3]));
}

// The tag as text: its letters when they are printable, else its value in
// hexadecimal (0x00ff00ff).
std::string ChdTagText(std::uint32_t tag);

// Reads all of `into` from `offset` of `file`; false when the file ends
// first or a read fails.
bool ReadExactlyAt(SystemFile file, std::uint64_t offset, std::span<std::uint8_t> into);
