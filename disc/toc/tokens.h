// The tokens of a cdrdao TOC file: keywords, decimal numbers, times m:s:f,
// quoted strings and the single characters # { } : , each with the line it
// begins on. White space and // comments (outside strings) separate them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TocTokenKind { Word, Number, Time, String, Symbol, End, Fault };

struct TocToken {
  TocTokenKind kind = TocTokenKind::End;
  // Word: the keyword; String: its bytes, escapes resolved; Symbol: the
  // character; Fault: what is wrong.
  std::string text;
  std::int64_t number = 0;  // Number: its value; Time: in blocks, m * 4500 + s * 75 + f
  int line = 1;
  std::size_t offset = 0;  // where it begins in the text
};

// Numbers above this are refused: far beyond any disc, small enough that no
// product of a number and a block size overflows.
inline constexpr std::int64_t MaxTocNumber = 1'000'000'000'000'000;
// Minutes of a time beyond this are refused for the same reason.
inline constexpr std::int64_t MaxTocMinutes = 9999;

class TocLexer {
 public:
  explicit TocLexer(std::string_view text) : text_(text) {}

  // The next token; after the end of the text, End again and again. A
  // character that begins no token, a string without its closing quote, a
  // number too large or a time out of range gives a Fault token.
  TocToken Next();
  // Passes over the rest of the current line, up to its line end (LF or CR).
  void SkipRestOfLine();
  // The text from `offset` up to the next white space, as written.
  std::string_view WordAt(std::size_t offset) const;

 private:
  TocToken ReadToken();
  void SkipSpaceAndComments();
  TocToken ReadString();
  bool TimeFollows() const;
  TocToken ReadNumberOrTime();
  TocToken Fault(std::string problem) const;
  bool AtDigit(std::size_t at) const;

  std::string_view text_;
  std::size_t position_ = 0;
  int line_ = 1;
};
