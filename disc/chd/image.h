// Reading a CD CHD (MAME's compressed hunks of data) as the CUE sheet and
// BIN that its tracks make: one image file, the BIN, whose bytes a
// ChdSource makes from the hunks as the conversion reads them.
#pragma once

// Reads the CHD named by InputName into DiscFiles and TrackTable: for each
// track a pregap row where the CHD holds the pregap (a CUE sheet's INDEX
// 00) and a row from index 1 to the next track's first sector, the offsets
// those of the BIN. A CHD that cannot be read is refused before any output
// exists.
void ReadChdImage();
