// Where the rows lie on the disc, whatever reader made them: a row's time
// counts sectors from the start of its image file, and the files of a disc
// follow one another on it.
#pragma once

#include <cstdint>

struct TrackEntry;

// The row's time as a count of sectors, and the time of `sector`.
std::int64_t RowTime(const TrackEntry& row);
void SetRowTime(TrackEntry& row, std::int64_t sector);

// The disc address of the row's first sector: the sectors of the files
// before its own, then its time.
std::int64_t RowDiscSector(int row);

// How many whole sectors of the row its image file holds: up to the next
// row in the same file, or to the file's end.
std::int64_t RowImageSectors(int row);

// The first row of `track` with index `index`, or -1.
int FindRow(int track, int index);
