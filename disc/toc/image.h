// Reading a cdrdao TOC file (.toc) and the data files its pieces name.
#pragma once

class ByteStream;

// True when the head of the open stream reads as a TOC file rather than a
// CUE sheet (see ReadsAsTocText in toc_or_cue.h).
bool BeginsLikeTocFile(ByteStream& stream);

// Reads the TOC file named by InputName into DiscFiles and TrackTable. The
// tracks follow each other on the disc from sector 0; each stretch of a
// track between its marks (the pregap before START, index 1, each INDEX)
// whose blocks a file holds is a row, one byte range of one file. Zeros no
// file holds (ZERO, SILENCE, PREGAP) give no bytes: a pregap of them gives
// no row. A layout that cannot be used ends the run, naming the line at
// fault, before any output exists.
void ReadTocImage();
