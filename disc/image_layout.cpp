/*
 * Turns a disc address and a byte range into the next row of the global track table, or ends the
 * run with a message when the address is off the disc or the table is full.
 */
#include "disc/image_layout.h"

#include <cstdarg>
#include <cstdio>

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/track_table.h"

std::optional<int> FromBcd(std::uint8_t byte) {
  // Each digit is checked by itself: 0x45 gives 45, 0x4A nothing.
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return std::nullopt;
  return (byte >> 4) * 10 + (byte & 0x0F);
}

void LayoutRefusal::operator()(const char* problem, ...) const {
  char text[256];
  va_list arguments;
  va_start(arguments, problem);
  // A longer message is cut to 255 characters.
  std::vsnprintf(text, sizeof text, problem, arguments);
  va_end(arguments);
  Fatal("Error in %s!  %s: %s.\n\n", format_, file_.c_str(), text);
}

void AppendImageRow(const LayoutRefusal& refuse, int track, int index, std::int64_t sector, std::int32_t sectorSize,
                    std::int64_t start, std::int64_t end) {
  if (sector < 0 || sector > LastDiscSector)
    refuse("a track starts at sector %lld, outside the disc's program area", static_cast<long long>(sector));
  // TrackCount is the index of the last row, so it must be -1 before row 0 is added.
  const int row = RunSettings.TrackCount + 1;
  if (row >= MaxTrackRows) refuse("more than %d rows (tracks and pregaps)", MaxTrackRows);
  RunSettings.TrackCount = static_cast<std::int16_t>(row);
  TrackEntry& entry = TrackTable[row];
  // Sector 12345 becomes 02:44.45.
  entry.StartMinutes = static_cast<std::int16_t>(sector / 4500);
  entry.StartSeconds = static_cast<std::int16_t>(sector / 75 % 60);
  entry.StartFrames = static_cast<std::int16_t>(sector % 75);
  entry.SectorSize = sectorSize;
  entry.StartOffset = start;
  entry.EndOffset = end;
  entry.File = 0;
  entry.Track = track;
  entry.Index = index;
}
