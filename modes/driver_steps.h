// Steps that several drivers share.
#pragma once

#include <string>

// The three opening lines: `source` takes InputName, `destination`
// OutputName; then the settings summary.
void AnnounceConversion(const char* source, const char* destination, const char* method);

// Opens InputStream on InputName; reports a missing input and returns false.
bool OpenDriverInput();

// Ends the run when `name` is the input file (or the CUE sheet): opening it
// for writing would destroy it.
void RefuseOutputOverInput(const std::string& name);

// Opens OutputStream on OutputName after RefuseOutputOverInput.
bool OpenDriverOutput();

// "could not be written", and the run will end with status 1.
void ReportUnwritableOutput();

// The line before a search; the percentage overwrites its start.
void PrintSearchingLine();
void PrintWritingLine();
void PrintCompletionLine();
