// Reading a CUE sheet into TrackTable and opening the images its FILE lines
// name.
#pragma once

// Reads the sheet named by InputName. On return DiscFiles holds one entry per
// FILE line, each image found and measured, and TrackTable rows 0 to
// TrackCount (at least 1) are filled, each row in the file of the FILE line
// above its INDEX line; InputStream is open on one of the images. A sheet of
// a single Mode 1 track under cue2mpg becomes row 1 with the sizes forced and
// -fix switched off. Every error ends the run.
void ReadCueSheet();
