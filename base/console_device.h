// The two console streams as the messages reach them. Each system has its
// own implementation (base/posix/, base/windows/).
#pragma once

#include <string>

// Messages go to standard output, unless that carries the output file.
enum class ConsoleStream { Output, Error };

struct ConsoleStreamKind {
  bool terminal = false;     // a screen, not a file, a pipe or a null device
  bool clearsLines = false;  // the screen takes ESC [K, clearing to the line's end
};

// Finds out what `stream` is, and readies it: bytes go out unchanged (no
// line-end translation), and a Windows console takes escape codes where it
// can.
ConsoleStreamKind PrepareConsoleStream(ConsoleStream stream);

// Writes `text` to `stream` at once. On a terminal `text` is UTF-8 and shown
// as such, whatever the console's code page; elsewhere its bytes go out as
// they are.
void WriteConsoleStream(ConsoleStream stream, const std::string& text, bool terminal);
