// One run of the program: banner, command line, one conversion, final report.
#pragma once

// Returns the exit status of a run that reached its end; a stopped run
// leaves through ProgramExit instead.
int RunProgram(int argc, const char* const* argv);

// Puts every piece of shared state (settings, track table, streams) back to
// its program-start value, so that one process can run several conversions.
void ResetRunState();
