// The rules for option words, numbers and file names that the command line
// and the disc readers share.
#pragma once

#include <cstddef>
#include <string_view>

// The output name that stands for standard output, as for most tools: it
// gets no extension, and no file of that name is made.
inline constexpr std::string_view StandardOutputName = "-";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool EqualsIgnoringCase(std::string_view text, std::string_view word);

// '/' and '\' both separate path components.
bool IsSeparator(char c);

// True when the last path component of `name` holds a dot. One trailing
// separator is passed over.
bool HasExtension(std::string_view name);

// Index of the first character of the last path component, by the rule of
// HasExtension; `end` receives the index just past it.
std::size_t LastComponentStart(std::string_view name, std::size_t* end);

// A signed decimal number as the options carry it: leading white space, one
// optional sign, digits up to the first non-digit, 0 without digits. Values
// beyond the range of an int are saturated to it.
int ReadNumber(std::string_view text);
