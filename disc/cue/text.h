// Reading a CUE sheet as words and numbers, the way formatted text input
// takes "%s", "%d" and literal characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class ByteStream;

class CueText {
 public:
  // Reads the sheet from the stream, as it goes.
  explicit CueText(ByteStream& stream) : stream_(&stream), data_(buffer_) {}
  // Reads a sheet already decoded into memory.
  explicit CueText(std::string text)
      : stream_(nullptr), text_(std::move(text)), data_(text_.data()), length_(text_.size()) {}
  CueText(const CueText&) = delete;
  CueText& operator=(const CueText&) = delete;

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
  ByteStream* stream_;  // none: the whole sheet is in text_
  std::string text_;
  char buffer_[4096];
  const char* data_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool atLineStart_ = true;  // no word character since the last line end
  bool wordBeganLine_ = false;
};
