// The disc model: the image files of a disc and the rows of its track table,
// each row a byte range in one of the files. Every disc reader fills them;
// the drivers work on rows, whatever reader made them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One image file of the disc.
struct DiscImageFile {
  std::string Name;  // as the disc's description gives it
  std::string Path;  // where it was found and opened
  std::uint64_t Size = 0;
};

struct TrackEntry {
  std::int16_t StartMinutes = 0;
  std::int16_t StartSeconds = 0;
  std::int16_t StartFrames = 0;
  std::int32_t SectorSize = 0;
  std::int64_t StartOffset = 0;  // within the row's file
  std::int64_t EndOffset = 0;    // no byte at or beyond it belongs to the row
  std::int16_t File = 0;         // index in DiscFiles
  std::int32_t SubchannelSize = 0;  // bytes stored after each sector, dropped on conversion
};

inline constexpr int MaxTrackRows = 98;
inline constexpr std::size_t MaxDiscFiles = 99;

// Rows 0 to RunSettings.TrackCount are filled by the disc reader.
extern std::array<TrackEntry, MaxTrackRows> TrackTable;
// The files the rows refer to, in the order the description names them.
extern std::vector<DiscImageFile> DiscFiles;
