// What the disc image fuzz targets run and check: the disc read from `path`
// by content, every row inside the data of its image file, then the listing
// and the selection of the rows.
#pragma once

#include <cstdlib>
#include <string>

#include "base/run_settings.h"
#include "disc/disc_reader.h"
#include "disc/model/track_listing.h"
#include "disc/model/track_table.h"
#include "tests/fuzz/fuzz_support.h"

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

inline void ReadAndListDisc(const std::string& path) {
  RunIsolated([&] {
    RunSettings.ConversionMode = ConversionMode::CueToMpeg;
    RunSettings.InputName = path;
    ReadDisc();
    CheckRowsInsideImage();
    PrintTrackTable();
    SelectTracks();
  });
}
