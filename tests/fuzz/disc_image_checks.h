// What the disc image fuzz targets check after a disc was read: every row
// lies inside the data of its image file.
#pragma once

#include <cstdlib>

#include "base/run_settings.h"
#include "disc/track_table.h"

inline void CheckRowsInsideImage() {
  if (RunSettings.TrackCount < 1 || DiscFiles.empty()) std::abort();
  for (int r = 0; r <= RunSettings.TrackCount; ++r) {
    const TrackEntry& row = TrackTable[r];
    if (row.File < 0 || static_cast<std::size_t>(row.File) >= DiscFiles.size()) std::abort();
    const auto size = static_cast<std::int64_t>(DiscFiles[static_cast<std::size_t>(row.File)].Size);
    if (row.SectorSize <= 0 || row.StartOffset < 0 || row.StartOffset > row.EndOffset || row.EndOffset > size)
      std::abort();
  }
}
