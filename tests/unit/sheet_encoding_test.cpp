// The encoding of a CUE sheet told from its first bytes, and UTF-16 decoded
// to UTF-8 at the edges of each UTF-8 length and of the surrogates.
#include "disc/cue/encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps only the decoded text and drops the fault's wording. A failed decoding comes back as an
// empty optional, which equals no string, not even "", so the comparisons below fail on it too.
std::optional<std::string> Decode(const Bytes& bytes, bool bigEndian = false) {
  std::string problem;
  return DecodeUtf16(bytes, bigEndian, problem);
}

// The first row begins with FF FE, which is also the UTF-16 little-endian mark, so the longer
// UTF-32 mark has to win. Without a mark, NULs at the odd offsets alone mean little-endian, and at
// the even offsets alone big-endian.
TEST(SheetEncoding, IsToldByTheMarkOrWhereTheNulsLie) {
  const struct {
    Bytes head;
    SheetEncoding encoding;
  } cases[] = {
      {{0xFF, 0xFE, 0x00, 0x00}, SheetEncoding::Utf32},
      {{0x00, 0x00, 0xFE, 0xFF}, SheetEncoding::Utf32},
      {{0xFF, 0xFE, 'F', 0x00}, SheetEncoding::Utf16LittleEndian},
      {{0xFE, 0xFF, 0x00, 'F'}, SheetEncoding::Utf16BigEndian},
      {{'F', 0, 'I', 0, 'L', 0, 'E', 0}, SheetEncoding::Utf16LittleEndian},
      {{0, 'F', 0, 'I', 0, 'L', 0, 'E'}, SheetEncoding::Utf16BigEndian},
      {{0xEF, 0xBB, 0xBF, 'F', 'I', 'L', 'E'}, SheetEncoding::Bytes},
      {{'F', 'I', 'L', 'E', ' ', '"', 'a', '"'}, SheetEncoding::Bytes},
      {{'F', 0}, SheetEncoding::Bytes},                     // one character tells nothing
      {{'F', 0, 0, 0, 'L', 0, 'E', 0}, SheetEncoding::Bytes},  // NULs on both sides
  };
  for (const auto& c : cases) EXPECT_EQ(DetectSheetEncoding(c.head), c.encoding) << testing::PrintToString(c.head);
}

TEST(SheetEncoding, Utf16BecomesUtf8) {
  // U+0041, U+007F, U+0080, U+07FF, U+0800, U+FFFF, U+10000, U+10FFFF.
  const Bytes units{0x41, 0x00, 0x7F, 0x00, 0x80, 0x00, 0xFF, 0x07, 0x00, 0x08, 0xFF, 0xFF,
                    0x00, 0xD8, 0x00, 0xDC, 0xFF, 0xDB, 0xFF, 0xDF};
  // The last two characters come from surrogate pairs: DBFF DFFF gives 0x10000 + (0x3FF << 10) +
  // 0x3FF = 0x10FFFF, which is F4 8F BF BF in UTF-8.
  const std::string utf8 = "\x41\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
  EXPECT_EQ(Decode(units), utf8);
  Bytes swapped = units;
  for (std::size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_EQ(Decode(swapped, true), utf8);
}

// A mark in mid-text is dropped like one at the start, and empty input gives an empty string, not
// a failure.
TEST(SheetEncoding, EveryByteOrderMarkIsDropped) {
  EXPECT_EQ(Decode({0xFF, 0xFE, 'A', 0, 0xFF, 0xFE, 'B', 0}), "AB");
  EXPECT_EQ(Decode({0xFE, 0xFF, 0, 'A'}, true), "A");
  EXPECT_EQ(Decode({}), "");
}

// Positions count bytes, not characters. In the fourth row the second D800 would pair with DC00,
// but the fault reported is the first D800, at byte 0.
TEST(SheetEncoding, FaultsSayWhatAndWhere) {
  const struct {
    Bytes bytes;
    std::string problem;
  } cases[] = {
      {{'A', 0, 'B'}, "an odd number of bytes (3)"},
      {{'A', 0, 0x00, 0xDC}, "a low surrogate without its high one (0xDC00) at byte 2"},
      {{0xFF, 0xDB, 'A', 0}, "a high surrogate without its low one (0xDBFF) at byte 0"},
      {{0x00, 0xD8, 0x00, 0xD8, 0x00, 0xDC}, "a high surrogate without its low one (0xD800) at byte 0"},
      {{'A', 0, 0, 0}, "a NUL character (0x0000) at byte 2"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(DecodeUtf16(c.bytes, false, problem));
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
