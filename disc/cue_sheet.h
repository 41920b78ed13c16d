// Reading a CUE sheet into TrackTable and opening the BIN image it names.
#pragma once

// Reads the sheet named by InputName. On return TrackTable rows 0 to
// TrackCount (at least 1) are filled and InputStream is the open BIN image.
// A sheet of a single Mode 1 track under cue2mpg becomes row 1 with the
// sizes forced and -fix switched off. Every error ends the run.
void ReadCueSheet();
