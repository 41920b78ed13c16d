// Reading the description of a disc, whatever its format: a CUE sheet, a
// CHD, a Nero, CloneCD, Alcohol or DiscJuggler image, a cdrdao TOC file, or
// the disc in a CD drive.
#pragma once

#include <cstddef>

// Reads the disc named by InputName into DiscFiles and TrackTable (rows 0 to
// TrackCount, at least 1). Every error ends the run before any output exists.
void ReadDisc();

// Makes InputStream the open image file DiscFiles[index], and its source
// the one the reads go to.
void OpenDiscFile(std::size_t index);

// Makes InputStream the open image file of `row`.
void OpenRowImage(int row);
