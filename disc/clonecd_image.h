// Reading a CloneCD image: the control file (.ccd, INI-style text) and the
// .img beside it, raw 2352-byte sectors from the program area's start.
#pragma once

class ByteStream;

// True when the open stream is a text with a [CloneCD] section line.
bool HoldsCloneCdSection(ByteStream& stream);

// Reads the control file named by InputName and opens the .img of the same
// base name as InputStream; fills DiscFiles and TrackTable with the rows of
// the one-file CUE sheet of the same image. A layout that cannot be used
// ends the run before any output exists.
void ReadCloneCdImage();
