// The command line: options and file names into RunSettings, and the usage
// text.
#pragma once

// Fills RunSettings from the arguments (argv[0] is skipped), printing
// nothing; true once the output name is stored.
bool ReadCommandLine(int argc, const char* const* argv);

// Ends the run when the command line asks for what cannot work: -items
// with a conversion that reads no disc image, or the output name `-`
// (standard output) for a run that writes several files or while standard
// output is a screen.
void CheckCommandLine();

[[noreturn]] void PrintUsage();
