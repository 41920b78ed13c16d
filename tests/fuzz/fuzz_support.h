// Shared by the fuzz targets: a scratch directory, quiet output, and one
// way to run a piece of the program so that a stopped run simply returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/console.h"
#include "app/program.h"
#include "base/run_settings.h"

// A directory of this process's own for the files a target writes.
const std::string& FuzzDirectory();

void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Runs `body` with fresh run state and returns when it returns or stops the
// run; the console output goes nowhere.
template <typename Body>
void RunIsolated(Body body) {
  ResetRunState();
  try {
    body();
  } catch (const ProgramExit&) {
  }
  ResetRunState();
}
