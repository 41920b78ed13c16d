/*
 * Carries a driver from its opening lines through opening both files to the finished copy, with
 * RunSettings, InputStream and OutputStream as shared state. The output goes through an identity
 * check against the input before it is opened. An ordinary open failure is returned to the caller,
 * while an output that is the input, or a failed copy, ends the run through Fatal.
 */
#include "modes/driver_steps.h"

#include "base/console.h"
#include "base/file_kind.h"
#include "base/run_settings.h"
#include "base/system_file.h"
#include "disc/model/track_table.h"
#include "engine/copier.h"
#include "engine/dat_synthesis.h"

namespace {

// Standard output may be a file too, the input itself under `1<> input`.
std::optional<FileIdentity> OutputIdentity(const std::string& name) {
  if (RunSettings.ToStandardOutput) return IdentityOfFile(StandardOutputFile());
  return IdentityOfPath(name);
}

bool IsInputFile(const std::optional<FileIdentity>& output) {
  // Two empty optionals compare equal, so without this exit an output with no identity would match
  // an input with none.
  if (!output) return false;
  if (InputStream.Identity() == output || IdentityOfPath(RunSettings.InputName) == output) return true;
  for (const DiscImageFile& file : DiscFiles)
    if (IdentityOfPath(file.Path) == output) return true;
  return false;
}

}  // namespace

void PrintOpeningLines(const char* source, const char* destination, const char* method) {
  PrintOpeningLines(source, destination, method, RunSettings.InputName);
}

void PrintOpeningLines(const char* source, const char* destination, const char* method, const std::string& input) {
  // `source` and `destination` are format strings taking one %s each; `method` is printed as plain
  // text.
  Print(source, input.c_str());
  Print(destination, RunSettings.OutputName.c_str());
  Print("%s", method);
}

bool OpenDriverInput() {
  RefuseFifo(RunSettings.InputName);
  if (InputStream.OpenForReading(RunSettings.InputName)) return true;
  Print("%s could not be opened.\nFile could be missing.\n\n", RunSettings.InputName.c_str());
  RunSettings.FailureReported = true;
  return false;
}

void RefuseOutputOverInput(const std::string& name) {
  if (IsInputFile(OutputIdentity(name))) Fatal("\n%s is the input file; it is not overwritten.\n", name.c_str());
}

// Prints nothing when the open fails: WriteRow reports it and goes on to the next row,
// OpenSingleOutput reports it and gives up.
bool OpenDriverOutput() {
  const std::string& name = RunSettings.OutputName;
  RefuseOutputOverInput(name);
  if (RunSettings.ToStandardOutput)
    return OutputStream.OpenStandardOutput(name, WritesDatFile(RunSettings.ConversionMode));
  return OutputStream.OpenForWriting(name);
}

bool OpenSingleOutput() {
  if (OpenDriverOutput()) return true;
  Print("%s could not be written.\n", RunSettings.OutputName.c_str());
  RunSettings.FailureReported = true;
  InputStream.Close();
  return false;
}

// Needs InputSize and the block sizes set, and InputStream already moved to InputPosition, because
// a search leaves it at a later window.
void CopyToEndOfInput() {
  Print("\xFE                 -> writing...\r");
  if (!CopyStream(RunSettings.InputSize)) Fatal("\n%s could not be written.\n", RunSettings.OutputName.c_str());
  Print("\n\xFE completed. %s written.\n", RunSettings.OutputName.c_str());
  InputStream.Close();
}

void PrintSearchingLine() { Print("\xFE                 -> searching \r"); }
