/*
 * Turns the tracks an image reader has found into rows of the global track table, and holds small
 * file and byte helpers for such readers. AppendTrackRows splits a track at its index points and
 * passes the parts to AppendImageRow, which checks the address and the table's room before it
 * writes. FinishImageRows comes after the last track, as it judges the disc by the rows made.
 * TrackCount is the index of the last row, so it must be -1 before the first.
 */
#include "disc/model/image_layout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/byte_stream.h"
#include "base/console.h"
#include "base/file_kind.h"
#include "base/name_rules.h"
#include "base/run_settings.h"
#include "disc/model/row_addresses.h"
#include "disc/model/track_table.h"

std::optional<int> FromBcd(std::uint8_t byte) {
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return std::nullopt;
  return (byte >> 4) * 10 + (byte & 0x0F);
}

void LayoutRefusal::operator()(const char* problem, ...) const {
  char text[256];
  va_list arguments;
  va_start(arguments, problem);
  std::vsnprintf(text, sizeof text, problem, arguments);
  va_end(arguments);
  Fatal("Error in %s!  %s: %s.\n\n", format_, file_.c_str(), text);
}

RowFormat FormatOfStride(std::int64_t stride, std::int16_t session) {
  constexpr std::int64_t WithSubchannel = 2448, SubchannelSize = 96;
  // Any other stride is taken whole as the sector size: 2352 gives 2352 and 0.
  if (stride == WithSubchannel)
    return {static_cast<std::int32_t>(stride - SubchannelSize), static_cast<std::int32_t>(SubchannelSize), session};
  return {static_cast<std::int32_t>(stride), 0, session};
}

void AppendImageRow(const LayoutRefusal& refuse, int track, int index, std::int64_t sector, const RowFormat& format,
                    std::int64_t start, std::int64_t end) {
  if (sector < 0 || sector > LastDiscSector)
    refuse("a track starts at sector %lld, outside the disc's program area", static_cast<long long>(sector));
  const int row = RunSettings.TrackCount + 1;
  if (row >= MaxTrackRows) refuse("more than %d rows (tracks and pregaps)", MaxTrackRows);
  RunSettings.TrackCount = static_cast<std::int16_t>(row);
  TrackEntry& entry = TrackTable[row];
  SetRowTime(entry, sector);
  entry.SectorSize = format.sectorSize;
  entry.SubchannelSize = format.subchannelSize;
  entry.StartOffset = start;
  entry.EndOffset = end;
  entry.File = 0;
  entry.Track = track;
  entry.Index = index;
  entry.Session = format.session;
}

void AppendTrackRows(const LayoutRefusal& refuse, const ImageTrack& track, bool firstOfDisc) {
  std::int64_t sector0 = track.sector0;
  std::int64_t offset0 = track.offset0;
  if (firstOfDisc) {
    const std::int64_t stride = track.format.Stride();
    // Counted from the bytes the file holds, so the track's own sector0 plays no part here.
    const std::int64_t pregap = (track.offset1 - track.offset0) / stride;
    sector0 = track.sector1 - pregap;
    // With index 1 at sector 1000 and 1150 pregap sectors in the file, the pregap starts at -150:
    // 150 sectors are skipped and 1000 become a row from sector 0. With index 1 at 0 and 150
    // pregap sectors, nothing is left and no row is made.
    const std::int64_t beforeProgramArea = std::clamp<std::int64_t>(-sector0, 0, pregap);
    sector0 += beforeProgramArea;
    offset0 += beforeProgramArea * stride;
  }
  if (offset0 < track.offset1) AppendImageRow(refuse, track.number, 0, sector0, track.format, offset0, track.offset1);
  const std::int64_t stride = track.format.Stride();
  const std::int64_t sectors = (track.end - track.offset1) / stride;
  // The row still open: its end is known once the next entry point, or the track's end, is
  // reached.
  IndexPoint row{1, track.sector1};
  for (const IndexPoint& entry : track.entries) {
    if (entry.index <= row.index)
      refuse("track %d gives index %02d after index %02d", track.number, entry.index, row.index);
    // Strict on both sides, so that a row split off here holds at least one sector.
    if (entry.sector <= row.sector || entry.sector >= track.sector1 + sectors)
      refuse("track %d index %02d lies at sector %lld, not after index %02d at %lld and before the track's end at %lld",
             track.number, entry.index, static_cast<long long>(entry.sector), row.index,
             static_cast<long long>(row.sector), static_cast<long long>(track.sector1 + sectors));
    // Addresses become bytes relative to index 1: at 2352 bytes a sector, an entry point 10
    // sectors in ends the first row 23520 bytes after offset1.
    AppendImageRow(refuse, track.number, row.index, row.sector, track.format,
                   track.offset1 + (row.sector - track.sector1) * stride,
                   track.offset1 + (entry.sector - track.sector1) * stride);
    row = entry;
  }
  AppendImageRow(refuse, track.number, row.index, row.sector, track.format,
                 track.offset1 + (row.sector - track.sector1) * stride, track.end);
}

void MakeLoneTrackRows() {
  // Copied first, as row 1 needs the end offset that row 0 loses next.
  TrackTable[1] = TrackTable[0];
  TrackTable[0].EndOffset = 0;
  RunSettings.TrackCount = 1;
}

void FinishImageRows(const LayoutRefusal& refuse, bool loneTrackOfOtherMode) {
  // This raises TrackCount to 1, so the check below passes.
  if (RunSettings.TrackCount == 0 && loneTrackOfOtherMode) MakeLoneTrackRows();
  if (RunSettings.TrackCount < 1) refuse("one row only: no track follows the first");
}

ImageName ImageNameOf(const std::string& descriptionFile) {
  std::size_t end = 0;
  const std::size_t start = LastComponentStart(descriptionFile, &end);
  const std::size_t dot = descriptionFile.rfind('.', end == 0 ? 0 : end - 1);
  // A dot before the last component belongs to a directory, as in "a.b/disc", and starts no
  // extension.
  if (dot == std::string::npos || dot < start) return {descriptionFile.substr(0, end), false};
  bool upper = false, lower = false;
  for (std::size_t i = dot + 1; i < end; ++i) {
    upper = upper || (descriptionFile[i] >= 'A' && descriptionFile[i] <= 'Z');
    lower = lower || (descriptionFile[i] >= 'a' && descriptionFile[i] <= 'z');
  }
  // Capitals only count when no small letter joins them: ".CCD" is upper case, ".Ccd" and ".123"
  // are not.
  return {descriptionFile.substr(0, dot), upper && !lower};
}

bool OpenImageFile(ByteStream& stream, const std::string& path) {
  RefuseFifo(path);
  return stream.OpenForReading(path);
}

bool OpenBeside(ByteStream& stream, const ImageName& name, const char* lower, const char* upper) {
  return OpenImageFile(stream, name.base + (name.upperCase ? upper : lower)) ||
         OpenImageFile(stream, name.base + (name.upperCase ? lower : upper));
}

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  // From the last byte down: the bytes 34 12 (hex) give 0x1234.
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

std::vector<std::uint8_t> ReadRegion(ByteStream& stream, std::uint64_t offset, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  stream.Seek(offset);
  // Cut to what was read, so callers must look at the size before they index.
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}
