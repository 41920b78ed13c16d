// Reading the description of a disc, whatever its format: a CUE sheet, a
// Nero image or a CloneCD control file.
#pragma once

#include <cstddef>

// Reads the disc named by InputName into DiscFiles and TrackTable (rows 0 to
// TrackCount, at least 1). Every error ends the run before any output exists.
void ReadDisc();

// Makes InputStream the open image file DiscFiles[index].
void OpenDiscFile(std::size_t index);

// Makes InputStream the open image file of `row`.
void OpenRowImage(int row);
