/*
 * Sets up a simulated CD drive for a test and builds the `env` command that puts a program under
 * its preloaded library. The constructor makes the drive's path and, for the Windows build, a wine
 * prefix with a server that lasts until the destructor. Wrapper turns the public settings into
 * environment variables at the moment it is called, so a later change needs a new wrapper. Log
 * reads back the file whose path Wrapper passed on.
 */
#include "tests/support/simulated_drive.h"

#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/external_tools.h"
#include "tests/support/run_sorvela.h"

namespace {

// Makes one shell word of any text: a single quote closes the quoting, is added escaped, and opens
// it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string WineServer(const std::string& prefix, const std::string& option) {
  return "WINEPREFIX=" + Quoted(prefix) + " wineserver " + option;
}

}  // namespace

// Looks through the objects loaded in this process for a shared libasan; a runtime linked
// statically is not found and gives the empty string.
std::string SanitizerRuntime() {
  std::string runtime;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string name = info->dlpi_name == nullptr ? "" : info->dlpi_name;
        if (name.find("/libasan.so") != std::string::npos) *static_cast<std::string*>(found) = name;
        // Zero keeps dl_iterate_phdr going to the next object.
        return 0;
      },
      &runtime);
  return runtime;
}

SimulatedDrive::SimulatedDrive(const std::string& home, const std::string& cue)
    : home_(home), path_(home + "/sr0"), cue_(cue) {
  std::filesystem::create_directories(home_);
  // Opening the stream creates sr0 as an empty file, so that the path exists.
  std::ofstream(path_).flush();
  // On Linux prefix_ stays empty, which the destructor and Wrapper take to mean that there is no
  // wine prefix.
  if (!TestsWindowsBuild()) return;
  const char* model = std::getenv("WINEPREFIX");
  if (model == nullptr) throw std::runtime_error("the Windows build's tests need WINEPREFIX");
  prefix_ = home_ + "/wine";
  const ToolRun made = RunToolCommand("bash " + Quoted(SORVELA_SIM_DRIVE_DIR "/wine_drive.sh") + " " + Quoted(model) + " " +
                                          Quoted(prefix_) + " " + Quoted(path_) + " " + Quoted(home_),
                                      home_);
  // Checked before the lasting server is asked for, since a constructor that throws gets no
  // destructor call to end it.
  if (made.status != 0) throw std::runtime_error("wine_drive.sh failed: " + made.output);
  // One server for every run of the test: a run that starts as the server
  // of the run before it shuts down can fail.
  RunToolCommand(WineServer(prefix_, "-p"), home_);
}

SimulatedDrive::~SimulatedDrive() {
  if (!prefix_.empty()) RunToolCommand(WineServer(prefix_, "-k"), home_);
}

std::string SimulatedDrive::Name() const { return TestsWindowsBuild() ? "D:" : path_; }

std::vector<std::string> SimulatedDrive::Wrapper() const {
  const std::string runtime = SanitizerRuntime();
  const std::string library = SORVELA_SIM_DRIVE_LIBRARY;
  // These entries are passed even when their value is empty, unlike those that go through `set`
  // below.
  std::vector<std::string> wrapper{"/usr/bin/env", "LD_PRELOAD=" + (runtime.empty() ? library : runtime + ":" + library),
                                   std::string(simdrive::PathVariable) + "=" + path_,
                                   std::string(simdrive::LogVariable) + "=" + home_ + "/drive.log",
                                   std::string(simdrive::VendorVariable) + "=" + identity.vendor,
                                   std::string(simdrive::ProductVariable) + "=" + identity.product,
                                   std::string(simdrive::RevisionVariable) + "=" + identity.revision};
  // Leaves out empty and "0" values, so a setting at its default adds no variable: maxBlocks 0
  // adds nothing, 16 adds an entry ending in "=16".
  auto set = [&wrapper](const char* name, const std::string& value) {
    if (!value.empty() && value != "0") wrapper.push_back(std::string(name) + "=" + value);
  };
  set(simdrive::CueVariable, cue_);
  set(simdrive::NoDiscVariable, cue_.empty() || faults.noDisc ? "1" : "");
  set(simdrive::FailVariable, simdrive::FailingSectorsText(faults.failing));
  set(simdrive::NotReadyVariable, std::to_string(faults.notReadyCommands));
  set(simdrive::MediumChangedVariable, std::to_string(faults.mediumChangedCommands));
  set(simdrive::MaxBlocksVariable, std::to_string(maxBlocks));
  set(simdrive::DelayVariable, std::to_string(faults.delayMs));
  set(simdrive::QNextVariable, faults.qOfNextSector ? "1" : "");
  set(simdrive::FixedSpeedVariable, faults.fixedSpeed ? "1" : "");
  set(simdrive::DenyVariable, denied ? "1" : "");
  // Replaces the inherited WINEPREFIX, which names the model, with the drive's own prefix.
  if (!prefix_.empty()) wrapper.push_back("WINEPREFIX=" + prefix_);
  return wrapper;
}

// Reads the file afresh at each call; when no log exists yet the result is empty.
std::vector<std::string> SimulatedDrive::Log() const {
  std::vector<std::string> lines;
  std::ifstream in(home_ + "/drive.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
