// How the system writes the folders of a path. On POSIX only '/' separates
// folders (a backslash is part of a name); on Windows '\' and '/' both do, and
// a name may begin with a drive letter or a server's name.
#pragma once

#include <string_view>

bool IsFolderSeparator(char c);

// True when `path` cannot be taken relative to another folder: "/..." on
// POSIX; "C:\...", "C:...", "\\server\share\..." and "\..." on Windows.
bool IsAbsolutePath(std::string_view path);

// The folder part of `path`, with its last separator ("" for a bare name;
// "C:" for "C:name" on Windows).
std::string_view FolderOf(std::string_view path);
