/*
 * Cuts the text into tokens one at a time, moving a single position forward and counting lines as
 * it goes. Next passes over white space and comments, lets the first character choose the reader,
 * then stamps the token with the offset where it began. Bad input comes back as a Fault token
 * carrying its message, so the caller decides whether to stop or to skip the line.
 */
#include "disc/toc/tokens.h"

#include <cstdio>

#include "base/ascii.h"

namespace {

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsAsciiDigit(c) || c == '_';
}

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

}  // namespace

bool TocLexer::AtDigit(std::size_t at) const { return at < text_.size() && IsAsciiDigit(text_[at]); }

TocToken TocLexer::Fault(std::string problem) const { return {TocTokenKind::Fault, std::move(problem), 0, line_}; }

// Only LF raises the line number, so CR LF counts as one line. A comment stops before its LF,
// which the next turn of the loop then counts.
void TocLexer::SkipSpaceAndComments() {
  while (position_ < text_.size()) {
    const char c = text_[position_];
    if (c == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '/') {
      while (position_ < text_.size() && text_[position_] != '\n') ++position_;
    } else if (IsAsciiSpace(c)) {
      if (c == '\n') ++line_;
      ++position_;
    } else {
      return;
    }
  }
}

TocToken TocLexer::Next() {
  SkipSpaceAndComments();
  const std::size_t start = position_;
  TocToken token = ReadToken();
  token.offset = start;
  return token;
}

// The line end itself is left unread, for the next call of Next to pass and count.
void TocLexer::SkipRestOfLine() {
  while (position_ < text_.size() && text_[position_] != '\n' && text_[position_] != '\r') ++position_;
}

// `offset` may be at most the size of the text, since substr throws beyond it. The result is a
// view into that text.
std::string_view TocLexer::WordAt(std::size_t offset) const {
  std::size_t end = offset;
  while (end < text_.size() && !IsAsciiSpace(text_[end])) ++end;
  return text_.substr(offset, end - offset);
}

TocToken TocLexer::ReadToken() {
  if (position_ == text_.size()) return {TocTokenKind::End, "", 0, line_};
  const char c = text_[position_];
  if (c == '"') return ReadString();
  // Digits are word characters too, so this test must come first: MODE1 is one word, but a token
  // that begins with a digit is a number or a time.
  if (IsAsciiDigit(c)) return ReadNumberOrTime();
  if (IsWordCharacter(c)) {
    const std::size_t start = position_;
    while (position_ < text_.size() && IsWordCharacter(text_[position_])) ++position_;
    return {TocTokenKind::Word, std::string(text_.substr(start, position_ - start)), 0, line_};
  }
  if (c == '#' || c == '{' || c == '}' || c == ':' || c == ',') {
    ++position_;
    return {TocTokenKind::Symbol, std::string(1, c), 0, line_};
  }
  // The position stays on the refused character, so calling Next again gives the same Fault until
  // the caller skips the line.
  char problem[64];
  std::snprintf(problem, sizeof problem, "the character 0x%02x begins no word", static_cast<unsigned char>(c));
  return Fault(problem);
}

// A string ends at its closing quote on the same line; \" and \\ stand for
// the quote and the backslash, \ooo for the byte of three octal digits.
TocToken TocLexer::ReadString() {
  std::string bytes;
  for (++position_; position_ < text_.size(); ++position_) {
    const char c = text_[position_];
    if (c == '"') {
      ++position_;
      return {TocTokenKind::String, std::move(bytes), 0, line_};
    }
    // The LF stays unread, so that the line count remains right for the tokens after the fault.
    if (c == '\n') break;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    const std::string_view rest = text_.substr(position_ + 1);
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\\')) {
      // The position moves to the last character of the escape, here and below; the loop's own
      // step then passes it.
      bytes += rest[0];
      ++position_;
    } else if (rest.size() >= 3 && IsOctalDigit(rest[0]) && IsOctalDigit(rest[1]) && IsOctalDigit(rest[2]) &&
               rest[0] <= '3') {
      // \101 gives 1 * 64 + 0 * 8 + 1 = 65, the letter A. A first digit up to 3 keeps the value
      // within a byte, as \377 is 255.
      bytes += static_cast<char>((rest[0] - '0') * 64 + (rest[1] - '0') * 8 + (rest[2] - '0'));
      position_ += 3;
    } else {
      return Fault("a string holds a backslash that is not \\\", \\\\ or \\ and three octal digits");
    }
  }
  return Fault("a string has no closing quote on its line");
}

// Digits, or three groups of digits joined by ':' with nothing between
// them: a time of minutes, seconds (0 to 59) and frames (0 to 74). Two
// groups alone ("1:2", as in a language map) are a number, ':' and a number.
bool TocLexer::TimeFollows() const {
  // Looks ahead with its own index and leaves position_ alone. The caller stands on a digit, so
  // the first group is never empty.
  std::size_t at = position_;
  for (int group = 0; group < 3; ++group) {
    if (group > 0 && !(at < text_.size() && text_[at] == ':' && AtDigit(at + 1))) return false;
    if (group > 0) ++at;
    while (AtDigit(at)) ++at;
  }
  return true;
}

TocToken TocLexer::ReadNumberOrTime() {
  const int count = TimeFollows() ? 3 : 1;
  std::int64_t fields[3] = {0, 0, 0};
  for (int group = 0; group < count; ++group) {
    if (group > 0) ++position_;  // the ':'
    while (AtDigit(position_)) {
      fields[group] = fields[group] * 10 + (text_[position_++] - '0');
      // Testing after each digit keeps the sum from overflowing: a field is at most 10^15 before
      // it is multiplied by 10, and 64 bits hold that easily.
      if (fields[group] > MaxTocNumber) return Fault("a number is larger than 10^15");
    }
  }
  if (count == 1) return {TocTokenKind::Number, "", fields[0], line_};
  if (fields[0] > MaxTocMinutes || fields[1] > 59 || fields[2] > 74) {
    char problem[128];
    std::snprintf(problem, sizeof problem, "the time %lld:%lld:%lld is not minutes (up to %lld), seconds (up to 59) and frames (up to 74)",
                  static_cast<long long>(fields[0]), static_cast<long long>(fields[1]),
                  static_cast<long long>(fields[2]), static_cast<long long>(MaxTocMinutes));
    return Fault(problem);
  }
  // 2:10:05 gives 2 * 4500 + 10 * 75 + 5 = 9755 blocks.
  return {TocTokenKind::Time, "", fields[0] * 4500 + fields[1] * 75 + fields[2], line_};
}
