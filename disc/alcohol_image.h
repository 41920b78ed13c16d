// Reading an Alcohol 120% image: the descriptor (.mds) that lists sessions
// and tracks, and the data file (.mdf) it names, which holds the sectors.
#pragma once

class ByteStream;

// True when the open stream begins with the descriptor's signature,
// "MEDIA DESCRIPTOR", whatever its version.
bool BeginsWithMediaDescriptor(ByteStream& stream);

// Reads the descriptor open as InputStream (named InputName), opens its data
// file as InputStream and fills DiscFiles and TrackTable: every session's
// tracks in disc order, a pregap row where the data file holds the pregap,
// and a row from each track's index 1 to its end. DAEMON Tools descriptors
// (version 2, MDX) are refused with what to do instead; so is a layout that
// cannot be used, before any output exists.
void ReadAlcoholImage();
