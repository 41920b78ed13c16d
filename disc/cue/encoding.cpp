#include "disc/cue/encoding.h"

#include <cstdio>

namespace {

// A sheet is ASCII keywords and numbers: in UTF-16 nearly every character
// has one NUL byte, always on the same side.
constexpr int NulShareNeeded = 90;   // percent of the units with the NUL on one side
constexpr int NulShareAllowed = 10;  // percent of the units with a NUL on the other
constexpr std::size_t FewestUnits = 2;

bool Begins(std::span<const std::uint8_t> head, std::initializer_list<std::uint8_t> mark) {
  if (head.size() < mark.size()) return false;
  std::size_t i = 0;
  for (std::uint8_t byte : mark)
    if (head[i++] != byte) return false;
  return true;
}

// True when the NUL bytes of the whole units of `head` lie at `side` (0 or
// 1 within each unit) in at least NulShareNeeded percent of them, and on the
// other side in at most NulShareAllowed percent.
bool NulsOnSide(std::span<const std::uint8_t> head, std::size_t side) {
  const std::size_t units = head.size() / 2;
  if (units < FewestUnits) return false;
  std::size_t here = 0, there = 0;
  for (std::size_t unit = 0; unit < units; ++unit) {
    here += head[2 * unit + side] == 0;
    there += head[2 * unit + 1 - side] == 0;
  }
  return here * 100 >= units * NulShareNeeded && there * 100 <= units * NulShareAllowed;
}

void AppendUtf8(std::string& text, std::uint32_t code) {
  const auto put = [&text](std::uint32_t byte) { text += static_cast<char>(byte); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6), put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12), put(0x80 | (code >> 6 & 0x3F)), put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18), put(0x80 | (code >> 12 & 0x3F)), put(0x80 | (code >> 6 & 0x3F)), put(0x80 | (code & 0x3F));
  }
}

std::string Described(const char* what, std::uint32_t unit, std::size_t at) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (0x%04X) at byte %zu", what, static_cast<unsigned>(unit), at);
  return text;
}

}  // namespace

SheetEncoding DetectSheetEncoding(std::span<const std::uint8_t> head) {
  // UTF-32LE begins with the same two bytes as UTF-16LE.
  if (Begins(head, {0xFF, 0xFE, 0x00, 0x00}) || Begins(head, {0x00, 0x00, 0xFE, 0xFF})) return SheetEncoding::Utf32;
  if (Begins(head, {0xFF, 0xFE})) return SheetEncoding::Utf16LittleEndian;
  if (Begins(head, {0xFE, 0xFF})) return SheetEncoding::Utf16BigEndian;
  if (NulsOnSide(head, 1)) return SheetEncoding::Utf16LittleEndian;
  if (NulsOnSide(head, 0)) return SheetEncoding::Utf16BigEndian;
  return SheetEncoding::Bytes;
}

std::optional<std::string> DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, std::string& problem) {
  if (bytes.size() % 2 != 0) {
    problem = "an odd number of bytes (" + std::to_string(bytes.size()) + ")";
    return std::nullopt;
  }
  const auto unitAt = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at + 1] << 8 | bytes[at]);
  };
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    std::uint32_t code = unitAt(at);
    if (code >= 0xDC00 && code <= 0xDFFF) {
      problem = Described("a low surrogate without its high one", code, at);
      return std::nullopt;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      const std::uint32_t low = at + 2 < bytes.size() ? unitAt(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        problem = Described("a high surrogate without its low one", code, at);
        return std::nullopt;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    if (code == 0) {
      problem = Described("a NUL character", code, at);
      return std::nullopt;
    }
    if (code != 0xFEFF) AppendUtf8(text, code);
  }
  return text;
}
