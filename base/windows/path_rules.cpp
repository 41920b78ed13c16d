/*
 * Takes both slashes as separators and an ASCII letter followed by ':' as a drive, which matters
 * to both IsAbsolutePath and FolderOf.
 */
#include "base/path_rules.h"

namespace {

bool StartsWithDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

bool IsFolderSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && IsFolderSeparator(path.front())) return true;
  return StartsWithDrive(path);
}

// The last separator of either kind wins: "C:\a/b.mpg" gives "C:\a/". The drive is looked at only
// when there is none.
std::string_view FolderOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return path.substr(0, separator + 1);
  // "C:movie.mpg" lies in the current folder of drive C.
  return StartsWithDrive(path) ? path.substr(0, 2) : std::string_view();
}
