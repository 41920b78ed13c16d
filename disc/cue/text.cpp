/*
 * Splits a sheet into words and numbers, from a stream read through a buffer or from text in
 * memory. Everything is consumed through Peek and Get, which share the position and the line-start
 * flag. SkipByteOrderMark must run before any other read, since it sets the position from the
 * buffer's start.
 */
#include "disc/cue/text.h"

#include <climits>
#include <cstring>

#include "base/ascii.h"
#include "base/byte_stream.h"

int CueText::Peek() {
  if (position_ == length_) {
    if (stream_ == nullptr) return -1;
    length_ = stream_->Read(buffer_, sizeof buffer_);
    position_ = 0;
    if (length_ == 0) return -1;
  }
  // Unsigned, so that a byte 0xFF is not taken for the -1 of the end.
  return static_cast<unsigned char>(data_[position_]);
}

int CueText::Get() {
  int c = Peek();
  if (c < 0) return c;
  ++position_;
  if (c == '\n' || c == '\r')
    atLineStart_ = true;
  else if (!IsAsciiSpace(c))
    atLineStart_ = false;
  return c;
}

void CueText::SkipByteOrderMark() {
  static constexpr char Mark[] = "\xEF\xBB\xBF";
  Peek();
  if (length_ >= 3 && std::memcmp(data_, Mark, 3) == 0) position_ = 3;
}

void CueText::SkipWhiteSpace() {
  while (IsAsciiSpace(Peek())) Get();
}

std::optional<std::string> CueText::ReadWordPrefix(std::size_t keep) {
  SkipWhiteSpace();
  if (Peek() < 0) return std::nullopt;
  // Saved before Get clears the flag; blanks leave it set, so an indented word still begins its
  // line.
  wordBeganLine_ = atLineStart_;
  std::string word;
  for (int c = Peek(); c >= 0 && !IsAsciiSpace(c); c = Peek()) {
    if (word.size() < keep) word += static_cast<char>(c);
    Get();
  }
  return word;
}

std::optional<std::string> CueText::ReadWord() { return ReadWordPrefix(std::string::npos); }

std::optional<int> CueText::ReadNumber() {
  SkipWhiteSpace();
  bool negative = false;
  if (Peek() == '+' || Peek() == '-') negative = Get() == '-';
  if (!IsAsciiDigit(Peek())) return std::nullopt;
  long long value = 0;
  while (IsAsciiDigit(Peek())) {
    value = value * 10 + (Get() - '0');
    // Clamping at each digit keeps the next multiplication in range: 99999999999 gives 2147483647.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

bool CueText::Expect(char expected) {
  if (Peek() != static_cast<unsigned char>(expected)) return false;
  Get();
  return true;
}
