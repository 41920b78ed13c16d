// The command line: options and file names into RunSettings, the usage text
// and the summary of the options in force.
#pragma once

#include <string_view>

// Fills RunSettings from the arguments (argv[0] is skipped). Returns once the
// output name is stored; otherwise prints the usage text and ends the run.
void ParseCommandLine(int argc, const char* const* argv);

// True when the last path component of `name` holds a dot. '/' and '\' both
// separate components; one trailing separator is passed over.
bool HasExtension(std::string_view name);

// Index of the first character of the last path component, by the rule of
// HasExtension; `end` receives the index just past it.
std::size_t LastComponentStart(std::string_view name, std::size_t* end);

[[noreturn]] void PrintUsage();

void PrintSettingsSummary();

// A signed decimal number as the options carry it: leading white space, one
// optional sign, digits up to the first non-digit, 0 without digits. Values
// beyond the range of an int are saturated to it.
int ReadNumber(std::string_view text);
