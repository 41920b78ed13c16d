// Reading a DiscJuggler image (.cdi): the tracks' sectors from the file's
// start, then a descriptor of sessions and tracks, then a version word and
// the descriptor's place.
#pragma once

class ByteStream;

// True when the open stream ends in the version word of a DiscJuggler
// image (2.0, 3.0, or 3.5 and later) and the descriptor's place.
bool EndsInDiscJugglerTrailer(ByteStream& stream);

// Reads the image open as InputStream (named InputName) into DiscFiles and
// TrackTable: the image is the disc's one file; every track, session after
// session, gives a pregap row (the image stores every pregap) and a row from
// its index 1 to its end. A layout that cannot be used ends the run before
// any output exists.
void ReadDiscJugglerImage();
