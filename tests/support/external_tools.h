// The tools of the field that tests run beside Sorvela (ffmpeg, vcdxbuild,
// vcdxrip, cdrdao): each in the test's own folder, with no standard input
// (a tool that reads or sets up a terminal would otherwise stop when the
// tests run from one), under a time limit, its output kept for the message
// of a failure.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// No tool run of the tests comes near this, even on a machine busy with other
// work; a tool still running then is stopped. It stays well below the time
// CTest gives a whole test, so that the test reports which tool it was.
inline constexpr std::chrono::seconds ToolLimit{120};

// What a tool printed, both streams, and how it ended.
struct ToolRun {
  int status = -1;  // exit status; 124 when ToolLimit stopped it
  std::string output;
};

// Runs the shell command `command` in `dir`.
ToolRun RunToolCommand(const std::string& command, const std::string& dir);

// Success when `command` ended with status 0; otherwise says which command
// ended how in `dir`, and what it printed.
testing::AssertionResult RunTool(const std::string& command, const std::string& dir);

// True when `tool` is on the PATH.
bool Installed(const std::string& tool);
