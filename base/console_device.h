// Standard output as the console messages reach it. Each system has its own
// implementation (base/posix/, base/windows/).
#pragma once

#include <string>

struct StandardOutputKind {
  bool terminal = false;     // a screen, not a file, a pipe or a null device
  bool clearsLines = false;  // the screen takes ESC [K, clearing to the line's end
};

// Finds out what standard output is, and readies it: bytes go out unchanged
// (no line-end translation), and a Windows console takes escape codes where
// it can.
StandardOutputKind PrepareStandardOutput();

// Writes `text` at once. On a terminal `text` is UTF-8 and shown as such,
// whatever the console's code page; elsewhere its bytes go out as they are.
void WriteStandardOutput(const std::string& text, bool terminal);
