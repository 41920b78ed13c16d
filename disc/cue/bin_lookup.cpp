/*
 * Turns a name found in a disc description into paths to try. OpenBinImage tries its candidates in
 * order and leaves the shared InputStream open on the first that opens, while PlacesOfImage only
 * lists paths. Folder and name are joined without adding a separator, so the folder text must end
 * in its own.
 */
#include "disc/cue/bin_lookup.h"

#include <vector>

#include "base/ascii.h"
#include "base/console.h"
#include "base/file_kind.h"
#include "base/name_rules.h"
#include "base/path_rules.h"
#include "base/run_settings.h"

namespace {

std::string BesideSheet(const std::string& name, const std::string& sheetDirectory) {
  if (name.empty() || IsAbsolutePath(name)) return name;
  return sheetDirectory + name;
}

std::string LastComponent(const std::string& name) {
  std::size_t separator = name.find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string Lowered(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

}  // namespace

std::string AdjustBinName(std::string name) {
  // The walk stops at a '/' already in the name, not at one it has just written: "/Mnt/X\A.BIN"
  // becomes "/Mnt/x/a.bin".
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '/') break;
    name[i] = name[i] == '\\' ? '/' : LowerAscii(name[i]);
  }
  return name;
}

bool OpenBinImage(const std::string& name, const std::string& cueSheetName) {
  const std::string directory(FolderOf(cueSheetName));
  const std::string component = LastComponent(name);
  const std::vector<std::string> candidates{
      BesideSheet(name, directory),
      BesideSheet(AdjustBinName(name), directory),
      directory + component,
      directory + Lowered(component),
  };
  for (const std::string& candidate : candidates) {
    // Comes before the open, because opening a FIFO for reading can block until a writer appears.
    RefuseFifo(candidate);
    if (InputStream.OpenForReading(candidate)) return true;
  }
  return false;
}

std::vector<std::string> PlacesOfImage(const std::string& name, const std::string& descriptionName) {
  const std::string folder(FolderOf(descriptionName));
  if (folder.empty() || IsAbsolutePath(name)) return {name};
  return {folder + name, name};
}
