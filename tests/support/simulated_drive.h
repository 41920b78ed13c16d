// A CD drive for a test: the simulated drive of tests/drive (its header says
// what it answers and how) posing as a path in the test's folder, for runs
// of the program under test, Linux or Windows build.
#pragma once

#include <string>
#include <vector>

#include "tests/drive/sim_drive.h"

class SimulatedDrive {
 public:
  // The drive `home`/sr0 holding the disc of the sheet `cue` (none when
  // empty). `home` is a folder of the drive's own (it is made; the drive's
  // log and, for the Windows build, its wine prefix go there too), so that a
  // test comparing its output folder can leave it out.
  SimulatedDrive(const std::string& home, const std::string& cue);
  // Ends the wine server of the drive's prefix, when there is one.
  ~SimulatedDrive();
  SimulatedDrive(const SimulatedDrive&) = delete;
  SimulatedDrive& operator=(const SimulatedDrive&) = delete;

  // Set before Wrapper().
  simdrive::Faults faults;
  simdrive::Identity identity;
  int maxBlocks = 0;  // the maximum transfer in blocks; 0 the default 64 KiB
  bool denied = false;

  // What the program is given for the drive: its path, or "D:" for the
  // Windows build (whose prefix links D: to it).
  std::string Name() const;
  const std::string& Path() const { return path_; }
  // The wrapper for RunSorvela and RunningSorvela: `env` with the settings
  // and LD_PRELOAD (after the sanitizer runtime when the tests are
  // sanitized, as it must come first), and WINEPREFIX for the Windows build.
  std::vector<std::string> Wrapper() const;
  // The command blocks the drive answered so far: "be 00 ... -> 3/11/00".
  std::vector<std::string> Log() const;

 private:
  std::string home_, path_, cue_, prefix_;
};

// The sanitizer runtime this process runs with (which LD_PRELOAD must name
// first for a sanitized program), or nothing.
std::string SanitizerRuntime();
