/*
 * Turns raw file bytes into numbers and tags into readable text, and reads whole byte ranges for
 * the other CHD code.
 */
#include "disc/chd/format.h"

#include <cstdio>

// Bytes 12 34 (hexadecimal) give 0x1234. A width above 8 would push the first bytes out of the
// value.
std::uint64_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

std::string ChdTagText(std::uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char letter = static_cast<char>(tag >> shift & 0xFF);
    if (letter < 0x20 || letter > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(tag));
      return hex;
    }
    text += letter;
  }
  return text;
}

bool ReadExactlyAt(SystemFile file, std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const std::int64_t got = ReadFileAt(file, into.data() + done, into.size() - done, offset + done);
    // A read may return fewer bytes than asked, so the loop continues after them.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}
