// Console output and the one way a run is stopped.
#pragma once

#include "base/format_check.h"

// Thrown to end the program with a status; only the entry point catches it,
// so tests and fuzz targets can observe every stop.
struct ProgramExit {
  int status;
};

// printf to the message stream (standard output, or standard error once
// UseStandardError was called), flushed at once so that progress lines
// ending in '\r' appear as they are written. The byte 0xFE is the console
// marker (see SetTerminalOutput).
void Print(const char* format, ...) CHECKS_PRINTF_FORMAT(1, 2);

// Prints the message and ends the run with status 1.
[[noreturn]] void Fatal(const char* format, ...) CHECKS_PRINTF_FORMAT(1, 2);

// Ends the run with the given status, printing nothing.
[[noreturn]] void EndProgram(int status);

// The marker 0xFE is the small filled square of the old PC code pages. On a
// terminal every 0xFE printed, in the format or in its arguments, is written
// as the same square in UTF-8, and a line that overwrites a progress line
// (one ended by '\r') clears the rest of it with ESC [K after its text.
// Files and pipes get the bytes as printed, the marker the single byte 0xFE.
// A terminal that does not know ESC [K gets blanks up to the width of the
// progress line instead.
void SetTerminalOutput(bool terminal, bool clearsLines = true);

// Sends the messages to standard output, set up for what it is (see
// console_device.h).
void UseStandardOutput();

// Sends the messages to standard error instead, set up for what that is:
// standard output then carries the bytes of the output file.
void UseStandardError();

// True when standard output is a screen.
bool StandardOutputIsTerminal();
