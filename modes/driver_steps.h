// Steps that several drivers share.
#pragma once

#include <string>

// The three opening lines: `source` takes `input` (InputName unless the
// driver names the input otherwise), `destination` OutputName.
void PrintOpeningLines(const char* source, const char* destination, const char* method);
void PrintOpeningLines(const char* source, const char* destination, const char* method, const std::string& input);

// Opens InputStream on InputName; reports a missing input and returns false.
bool OpenDriverInput();

// Ends the run when `name` (under the output name `-`, standard output) is
// the input file (or the CUE sheet, or any image file of the disc): writing
// it would destroy it.
void RefuseOutputOverInput(const std::string& name);

// Opens OutputStream on OutputName after RefuseOutputOverInput; under the
// output name `-` on standard output.
bool OpenDriverOutput();

// For the single-file drivers: OpenDriverOutput, or on failure "could not
// be written" (the run will end with status 1) and the input closed.
bool OpenSingleOutput();

// For the single-file drivers: the writing line, the copy to the end of the
// input, the completion line; a failed write ends the run.
void CopyToEndOfInput();

// The line before a search; the percentage overwrites its start.
void PrintSearchingLine();
