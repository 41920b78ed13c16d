/*
 * Compares option words, reads option numbers and splits file names, with ASCII rules in place of
 * the locale's. Whole-word matching builds on prefix matching, and the extension test on the
 * search for the last path component.
 */
#include "base/name_rules.h"

#include <climits>

#include "base/ascii.h"

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithIgnoringCase(text, word);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping in every round keeps long digit strings from overflowing. The cap is one above
    // INT_MAX so that "-2147483648" keeps its value; "2147483648" is lowered to 2147483647 after
    // the loop.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

std::size_t LastComponentStart(std::string_view name, std::size_t* end) {
  std::size_t stop = name.size();
  // For "cue/disc.1/" the last separator is dropped, giving start 4 and end 10, the bounds of
  // "disc.1".
  if (stop > 0 && IsSeparator(name[stop - 1])) --stop;
  std::size_t start = stop;
  while (start > 0 && !IsSeparator(name[start - 1])) --start;
  *end = stop;
  return start;
}

bool HasExtension(std::string_view name) {
  std::size_t end;
  std::size_t start = LastComponentStart(name, &end);
  return name.substr(start, end - start).find('.') != std::string_view::npos;
}
