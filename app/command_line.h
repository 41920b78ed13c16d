// The command line: options and file names into RunSettings, and the usage
// text.
#pragma once

// Fills RunSettings from the arguments (argv[0] is skipped). Returns once the
// output name is stored; otherwise prints the usage text and ends the run.
void ParseCommandLine(int argc, const char* const* argv);

[[noreturn]] void PrintUsage();
