// Reading a Nero image (.nrg): the sector data first, then a chain of chunks
// that describe the tracks, then a footer that points at the chain.
#pragma once

class ByteStream;

// True when the open stream ends in a Nero footer ("NER5" and a 64-bit
// offset, or "NERO" and a 32-bit one).
bool EndsInNeroFooter(ByteStream& stream);

// Reads the Nero image open as InputStream (named InputName) into DiscFiles
// and TrackTable: the image is the disc's one file, each track gives a
// pregap row where the image holds one and a row from its index 1 to its
// end. A layout that cannot be used ends the run before any output exists.
void ReadNeroImage();
