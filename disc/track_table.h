// The rows of a CUE sheet: one per INDEX line, with its byte range in the BIN image.
#pragma once

#include <array>
#include <cstdint>

struct TrackEntry {
  std::int16_t StartMinutes = 0;
  std::int16_t StartSeconds = 0;
  std::int16_t StartFrames = 0;
  std::int32_t SectorSize = 0;
  std::int64_t StartOffset = 0;
  std::int64_t EndOffset = 0;  // no byte at or beyond it belongs to the row
};

inline constexpr int MaxTrackRows = 98;

// Rows 0 to RunSettings.TrackCount are filled by ReadCueSheet.
extern std::array<TrackEntry, MaxTrackRows> TrackTable;
