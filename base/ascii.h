// Character rules of the C locale, independent of the user's locale.
#pragma once

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool IsAsciiSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
