#include "base/output_replacement.h"

#include "base/path_rules.h"

namespace {

// The longest name of a folder entry, on both systems' usual file systems.
constexpr std::size_t NameLimit = 255;
// Leaves room in a folder entry for the dot and the ".NN.part" suffix.
constexpr std::size_t TemporaryBaseLimit = NameLimit - 9;

}  // namespace

std::string TemporaryName(const std::string& replaced, int attempt) {
  std::string name(FolderOf(replaced));
  const std::size_t folderLength = name.size();
  name += '.';
  name.append(replaced, folderLength, TemporaryBaseLimit);
  if (attempt > 0) name += '.' + std::to_string(attempt);
  return name + ".part";
}

OutputFile OpenStandardOutputFile(bool rewritesStart) {
  OutputFile output;
  const SystemFile standardOutput = StandardOutputFile();
  if (standardOutput == NoFile) return output;
  if (!rewritesStart) {
    output.file = standardOutput;
    output.borrowed = true;
    return output;
  }
  output.file = CreateAnonymousFile();
  if (output.file != NoFile) output.relayTo = standardOutput;
  return output;
}
