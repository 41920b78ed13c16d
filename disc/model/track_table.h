// The disc model: the image files of a disc, the rows of its track table,
// each row a byte range in one of the files, and what the data track of a
// Video CD holds. Every disc reader fills the files and rows; the drivers
// work on rows, whatever reader made them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sector_source.h"

// One image file of the disc.
struct DiscImageFile {
  DiscImageFile(std::string name, std::string path, std::uint64_t size, std::shared_ptr<SectorSource> source = {})
      : Name(std::move(name)), Path(std::move(path)), Size(size), Source(std::move(source)) {}

  std::string Name;  // as the disc's description gives it
  std::string Path;  // where it was found and opened
  std::uint64_t Size = 0;
  // What makes its bytes when the file does not hold them as they are read
  // (a compressed image); empty: the file at Path, read as it lies.
  std::shared_ptr<SectorSource> Source;
};

struct TrackEntry {
  std::int16_t StartMinutes = 0;
  std::int16_t StartSeconds = 0;
  std::int16_t StartFrames = 0;
  std::int32_t SectorSize = 0;
  std::int32_t SubchannelSize = 0;  // bytes stored after each sector, dropped on conversion
  std::int64_t StartOffset = 0;  // within the row's file
  std::int64_t EndOffset = 0;    // no byte at or beyond it belongs to the row
  std::int16_t File = 0;         // index in DiscFiles
  // The disc's track and index number of the row's first sector, as the
  // disc's description gives them (TRACK 02 with INDEX 01: 2 and 1).
  std::int32_t Track = 0;
  std::int32_t Index = 0;
  std::int16_t Session = 1;      // the disc's session the row lies in, from 1

  // Bytes from one sector of the row to the next in its file.
  std::int64_t SectorStride() const { return std::int64_t{SectorSize} + SubchannelSize; }
};

inline constexpr int MaxTrackRows = 98;
inline constexpr std::size_t MaxDiscFiles = 99;

// A segment play item of a Video CD's data track: a menu picture, a still or
// a short clip, one or more 150-sector segments long.
struct SegmentItem {
  int Number = 0;            // its first segment's number, 1 to 1980
  std::int64_t Sector = 0;   // its first sector, counted from the data track's start
  int Segments = 0;
  std::uint8_t Content = 0;  // the disc's content byte of its first segment
  bool EndMarked = false;    // false: no sector carried the end-of-file bit
  TrackEntry Range;          // its sectors in the image, as a row gives them
};

// An entry point (chapter) of a movie track.
struct EntryPoint {
  int Track = 0;            // the disc's track number
  std::int64_t Sector = 0;  // counted from the data track's start
  int Row = 0;              // the row of TrackTable it falls in
};

// Rows 0 to RunSettings.TrackCount are filled by the disc reader.
extern std::array<TrackEntry, MaxTrackRows> TrackTable;
// The files the rows refer to, in the order the description names them.
extern std::vector<DiscImageFile> DiscFiles;
// What the data track says the disc is. A high-quality Video CD counts as a
// Super Video CD: it describes its items the same way.
enum class VideoCdKind { None, VideoCd, SuperVideoCd };

// Filled under -items by ReadDataTrack, in the disc's order.
extern VideoCdKind DiscKind;
extern std::vector<SegmentItem> SegmentItems;
extern std::vector<EntryPoint> EntryPoints;
