// Reading a CUE sheet as words and numbers, the way formatted text input
// takes "%s", "%d" and literal characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ByteStream;

class CueText {
 public:
  explicit CueText(ByteStream& stream) : stream_(stream) {}

  // Skips a UTF-8 byte-order mark (EF BB BF); called before anything is read.
  void SkipByteOrderMark();

  // The next word (white space skipped, then everything up to the next white
  // space), or nothing at the end of the sheet.
  std::optional<std::string> ReadWord();
  // Like ReadWord, but keeps only the first `keep` characters: enough to tell
  // a keyword, without holding a word of any length.
  std::optional<std::string> ReadWordPrefix(std::size_t keep);
  // A decimal number with an optional sign after white space, saturated to
  // the range of an int; nothing when no digit follows.
  std::optional<int> ReadNumber();
  // True when the next character is `expected`; consumes it then.
  bool Expect(char expected);
  void SkipWhiteSpace();
  // True when the word read last was the first word of its line.
  bool WordBeganLine() const { return wordBeganLine_; }

 private:
  int Peek();
  int Get();
  ByteStream& stream_;
  char buffer_[4096];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool atLineStart_ = true;  // no word character since the last line end
  bool wordBeganLine_ = false;
};
