/*
 * Works out disc addresses and lengths from the global track table and file list. RowDiscSector
 * adds up the files before a row, taking each to end where RowImageSectors lets its last row end.
 */
#include "disc/model/row_addresses.h"

#include <algorithm>

#include "base/run_settings.h"
#include "disc/model/track_table.h"

namespace {

constexpr std::int64_t FramesPerSecond = 75;

std::int64_t FileSize(const TrackEntry& row) {
  const auto file = static_cast<std::size_t>(row.File);
  // A negative file number turns into a huge one in the cast, so it counts as size 0 too.
  return file < DiscFiles.size() ? static_cast<std::int64_t>(DiscFiles[file].Size) : 0;
}

std::int64_t RowImageEnd(int row) {
  const TrackEntry& entry = TrackTable[row];
  // Rows of other files in between are passed over; the file's real size caps a start that lies
  // beyond it.
  for (int next = row + 1; next <= RunSettings.TrackCount; ++next)
    if (TrackTable[next].File == entry.File) return std::min(TrackTable[next].StartOffset, FileSize(entry));
  return FileSize(entry);
}

}  // namespace

std::int64_t RowTime(const TrackEntry& row) {
  return (std::int64_t{row.StartMinutes} * 60 + row.StartSeconds) * FramesPerSecond + row.StartFrames;
}

void SetRowTime(TrackEntry& row, std::int64_t sector) {
  row.StartMinutes = static_cast<std::int16_t>(sector / (60 * FramesPerSecond));
  row.StartSeconds = static_cast<std::int16_t>(sector / FramesPerSecond % 60);
  row.StartFrames = static_cast<std::int16_t>(sector % FramesPerSecond);
}

std::int64_t RowImageSectors(int row) {
  const TrackEntry& entry = TrackTable[row];
  if (entry.SectorStride() <= 0) return 0;
  return std::max<std::int64_t>(0, RowImageEnd(row) - entry.StartOffset) / entry.SectorStride();
}

std::int64_t RowDiscSector(int row) {
  // A file ends where its last row's sectors end.
  std::int64_t fileStart = 0;
  // Added at a file's last row: if the first file's last row has time 100 and holds 50 sectors,
  // the second file starts at 150, and its row at time 2 lies on sector 152.
  for (int r = 0; r < row; ++r)
    if (TrackTable[r + 1].File != TrackTable[r].File) fileStart += RowTime(TrackTable[r]) + RowImageSectors(r);
  return fileStart + RowTime(TrackTable[row]);
}

int FindRow(int track, int index) {
  for (int r = 0; r <= RunSettings.TrackCount; ++r)
    if (TrackTable[r].Track == track && TrackTable[r].Index == index) return r;
  return -1;
}
