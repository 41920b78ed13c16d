/*
 * Splits paths at '/' alone: FolderOf gives "a/" for "a/b" and an empty view for "b".
 */
#include "base/path_rules.h"

bool IsFolderSeparator(char c) { return c == '/'; }

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}
