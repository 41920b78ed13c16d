/*
 * Judges a line by its first token and the one after it, and stops at the first line that gives a
 * verdict. The tokens come from TocLexer, but FILE lines are measured on the raw text through the
 * token's offset. The search for a comment line runs only when the loop reaches the end of the
 * text without a verdict.
 */
#include "disc/toc/toc_or_cue.h"

#include <initializer_list>

#include "base/ascii.h"
#include "disc/toc/grammar.h"
#include "disc/toc/tokens.h"

namespace {

enum class Verdict { None, Toc, Cue };

bool IsWord(const TocToken& token, std::string_view word) {
  return token.kind == TocTokenKind::Word && token.text == word;
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view candidate : words)
    if (word == candidate) return true;
  return false;
}

// The line from `offset` up to its line end, without the blanks before it.
std::string_view LineFrom(std::string_view text, std::size_t offset) {
  std::size_t end = text.find_first_of("\r\n", offset);
  if (end == std::string_view::npos) end = text.size();
  while (end > offset && IsAsciiSpace(text[end - 1])) --end;
  return text.substr(offset, end - offset);
}

// A sheet's FILE line ends in the type of its file; a TOC file's FILE
// piece in a sample count or a time.
bool EndsInSheetFileType(std::string_view line) {
  // Working on the raw line keeps backslashes in a file name from mattering, which the lexer may
  // refuse as escapes: FILE "a\b.bin" BINARY still gives BINARY.
  const std::size_t blank = line.find_last_of(" \t");
  const std::string_view last = blank == std::string_view::npos ? line : line.substr(blank + 1);
  return IsOneOf(last, {"BINARY", "MOTOROLA", "WAVE", "AIFF", "MP3"});
}

// What the first word of a line, `word`, followed by `next`, tells.
Verdict VerdictOf(const TocToken& word, const TocToken& next, std::string_view text) {
  if (word.kind != TocTokenKind::Word) return Verdict::None;
  if (IsOneOf(word.text, {"CD_DA", "CD_ROM", "CD_ROM_XA", "CD_I", "FIRST_TRACK_NO", "DATAFILE", "AUDIOFILE", "SILENCE",
                          "ZERO", "FIFO", "START"}))
    return Verdict::Toc;
  if (word.text == "CD_TEXT" && next.kind == TocTokenKind::Symbol && next.text == "{") return Verdict::Toc;
  if (word.text == "TRACK" && next.kind == TocTokenKind::Word && IsTocTrackMode(next.text)) return Verdict::Toc;
  if (word.text == "TRACK" && next.kind == TocTokenKind::Number) return Verdict::Cue;
  if (word.text == "FILE" && EndsInSheetFileType(LineFrom(text, word.offset))) return Verdict::Cue;
  return Verdict::None;
}

// The lexer drops comments, so they are looked for in the raw text, and only where // comes first
// on its line after white space.
bool HoldsCommentLine(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_not_of(" \t\r\n\v\f", at);
    if (start == std::string_view::npos) return false;
    if (text.substr(start, 2) == "//") return true;
    at = text.find_first_of("\r\n", start);
    if (at == std::string_view::npos) return false;
  }
  return false;
}

}  // namespace

bool ReadsAsTocText(std::string_view head) {
  TocLexer lexer(head);
  for (TocToken word = lexer.Next(); word.kind != TocTokenKind::End;) {
    // The copy leaves `lexer` right after `word`: `next` may lie on a later line, which must still
    // be judged by its own first word.
    TocLexer ahead = lexer;
    const TocToken next = ahead.Next();
    if (IsWord(word, "CATALOG") && next.kind == TocTokenKind::String) {
      lexer = ahead;
      word = lexer.Next();
      continue;
    }
    const Verdict verdict = VerdictOf(word, next, head);
    if (verdict != Verdict::None) return verdict == Verdict::Toc;
    // This also carries the lexer past a character it refused without moving, so the loop gets on.
    lexer.SkipRestOfLine();
    word = lexer.Next();
  }
  return HoldsCommentLine(head);
}
