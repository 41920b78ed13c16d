#include "base/file_kind.h"

// Windows keeps its named pipes apart from the file system, under \\.\pipe\,
// so no name that the disc readers open from a description is one.
bool NamesFifo(const std::string&) { return false; }
