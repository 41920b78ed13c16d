#include "disc/data_track.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/run_settings.h"
#include "disc/disc_reader.h"
#include "disc/model/image_layout.h"
#include "disc/model/row_addresses.h"
#include "disc/model/track_table.h"
#include "engine/sector_formats.h"
#include "engine/sector_source.h"

namespace {

using ll = long long;

// Sectors of the data track, counted from its index 1.
constexpr std::int64_t VolumeDescriptorSector = 16;
constexpr std::int64_t InfoSector = 150;
constexpr std::int64_t EntriesSector = 151;
constexpr std::int64_t SegmentSectors = 150;
constexpr int MaxSegments = 1980;
constexpr int MaxEntries = 500;
// A disc address (MSF) counts the two seconds in front of the data track.
constexpr std::int64_t AddressOffset = 150;

constexpr std::size_t RecordSize = Mode1DataSize;
constexpr std::size_t InfoFirstSegment = 48;
constexpr std::size_t InfoSegmentCount = 54;
constexpr std::size_t InfoContent = 56;
constexpr std::size_t EntriesCount = 10;
constexpr std::size_t EntriesTable = 12;
constexpr std::size_t VolumeSpaceSize = 80;

constexpr std::uint32_t SubmodeOffset = SubheaderOffset + 2;
constexpr std::uint32_t SubheaderSize = 4;
constexpr std::uint8_t EndOfFileBit = 0x80;
constexpr std::uint8_t Form2Bit = 0x20;
constexpr std::uint8_t ContinuedItemBit = 0x20;

using Record = std::array<std::uint8_t, RecordSize>;

// The sector last read, laid out as a raw one: a 2336-byte sector lies at
// its end, so that subheaders and data stand where a raw sector has them.
std::array<std::uint8_t, RawSectorSize> Sector;

struct DataTrack {
  int row = -1;
  std::int64_t imageSectors = 0;  // how many of its sectors the image holds
  std::int64_t sectors = 0;       // its length on the disc
};

std::uint32_t BigEndian16(const std::uint8_t* bytes) { return static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1]); }

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | std::uint32_t{bytes[3]} << 24;
}

// Reads sector `sector` of the data track into Sector; false when the image
// does not hold it.
bool ReadSector(const DataTrack& track, std::int64_t sector) {
  if (sector < 0 || sector >= track.imageSectors) return false;
  const TrackEntry& row = TrackTable[track.row];
  const auto size = static_cast<std::size_t>(row.SectorSize);
  OpenRowImage(track.row);
  InputSource().ReadAheadTo(static_cast<std::uint64_t>(row.StartOffset + track.imageSectors * row.SectorStride()));
  const auto offset = static_cast<std::uint64_t>(row.StartOffset + sector * row.SectorStride());
  if (InputSource().ReadAt(Sector.data() + RawSectorSize - size, size, offset) != size) return false;
  // A 2336-byte image keeps Mode 2 sectors only.
  if (size == HeaderlessSectorSize) Sector[SectorModeOffset] = 2;
  return true;
}

const std::uint8_t* SectorData() { return Sector.data() + UserDataOffset; }
std::uint8_t Submode() { return Sector[SubmodeOffset]; }

// Reads a Form 1 record (2048 bytes) of the data track; false when the
// image does not hold the sector or it is not a Mode 2 sector.
bool ReadRecord(const DataTrack& track, std::int64_t sector, Record& record) {
  if (!ReadSector(track, sector) || Sector[SectorModeOffset] != 2) return false;
  std::memcpy(record.data(), SectorData(), record.size());
  return true;
}

// The row of track 1 index 1 in 2352- or 2336-byte sectors, its length on
// the disc up to the next track, or up to the end of its ISO 9660 volume
// when that comes first.
std::optional<DataTrack> FindDataTrack() {
  DataTrack track;
  track.row = FindRow(1, 1);
  if (track.row < 0) return std::nullopt;
  const auto size = static_cast<std::uint32_t>(TrackTable[track.row].SectorSize);
  if (size != RawSectorSize && size != HeaderlessSectorSize) return std::nullopt;
  track.imageSectors = RowImageSectors(track.row);
  track.sectors = track.imageSectors;
  for (int next = track.row + 1; next <= RunSettings.TrackCount; ++next)
    if (TrackTable[next].Track != 1) {
      track.sectors = RowDiscSector(next) - RowDiscSector(track.row);
      break;
    }
  Record volume;
  if (ReadRecord(track, VolumeDescriptorSector, volume) && volume[0] == 1 && std::memcmp(&volume[1], "CD001", 5) == 0)
    track.sectors = std::min<std::int64_t>(track.sectors, LittleEndian32(&volume[VolumeSpaceSize]));
  return track;
}

std::optional<VideoCdKind> KindOfInfo(const Record& info) {
  if (std::memcmp(info.data(), "VIDEO_CD", 8) == 0) return VideoCdKind::VideoCd;
  if (std::memcmp(info.data(), "SUPERVCD", 8) == 0 || std::memcmp(info.data(), "HQ-VCD  ", 8) == 0)
    return VideoCdKind::SuperVideoCd;
  return std::nullopt;
}

const char* InfoName() { return DiscKind == VideoCdKind::SuperVideoCd ? "INFO.SVD" : "INFO.VCD"; }
const char* EntriesName() { return DiscKind == VideoCdKind::SuperVideoCd ? "ENTRIES.SVD" : "ENTRIES.VCD"; }

// A disc address of three BCD bytes (minutes, seconds, frames) as a sector
// of the data track; nothing when it is not a valid time or lies before it.
std::optional<std::int64_t> SectorOfAddress(const std::uint8_t* msf) {
  const std::optional<int> minutes = FromBcd(msf[0]), seconds = FromBcd(msf[1]), frames = FromBcd(msf[2]);
  if (!minutes || !seconds || !frames || *seconds >= 60 || *frames >= 75) return std::nullopt;
  const std::int64_t address = (std::int64_t{*minutes} * 60 + *seconds) * 75 + *frames;
  if (address < AddressOffset) return std::nullopt;
  return address - AddressOffset;
}

std::int64_t FirstSegmentSector(const Record& info, int count, const LayoutRefusal& refuse) {
  const std::uint8_t* msf = &info[InfoFirstSegment];
  if (msf[0] == 0 && msf[1] == 0 && msf[2] == 0)
    refuse("%s lists %d segments but gives no address for the first", InfoName(), count);
  const std::optional<std::int64_t> sector = SectorOfAddress(msf);
  if (!sector || msf[2] != 0)
    refuse("%s gives the first segment's address as %02x:%02x:%02x, not a BCD time at frame 00", InfoName(), msf[0],
           msf[1], msf[2]);
  if (*sector <= EntriesSector)
    refuse("%s places the first segment at sector %lld, over its own records", InfoName(), static_cast<ll>(*sector));
  return *sector;
}

// Reads the item's sectors up to the first with the end-of-file bit, or to
// the end of its segments, and makes its range of the image.
void ScanItem(const DataTrack& track, SegmentItem& item, const LayoutRefusal& refuse) {
  const std::int64_t last = item.Sector + item.Segments * SegmentSectors;
  std::int64_t sector = item.Sector;
  while (sector < last && !item.EndMarked) {
    if (!ReadSector(track, sector))
      refuse("item %04d runs past the end of the image at its sector %lld", item.Number, static_cast<ll>(sector));
    if (Sector[SectorModeOffset] != 2 || (Submode() & Form2Bit) == 0)
      refuse("sector %lld of item %04d is not a Mode 2 Form 2 sector", static_cast<ll>(sector), item.Number);
    if (std::memcmp(&Sector[SubheaderOffset], &Sector[SubheaderOffset + SubheaderSize], SubheaderSize) != 0)
      refuse("the two subheaders of sector %lld (item %04d) differ", static_cast<ll>(sector), item.Number);
    item.EndMarked = (Submode() & EndOfFileBit) != 0;
    ++sector;
  }
  const TrackEntry& row = TrackTable[track.row];
  item.Range = row;
  SetRowTime(item.Range, RowTime(row) + item.Sector);
  item.Range.StartOffset = row.StartOffset + item.Sector * row.SectorStride();
  item.Range.EndOffset = row.StartOffset + sector * row.SectorStride();
}

// An item starts at each segment whose content byte does not mark it as
// the continuation of the one before.
void ReadItems(const DataTrack& track, const Record& info, const LayoutRefusal& refuse) {
  const auto count = static_cast<int>(BigEndian16(&info[InfoSegmentCount]));
  if (count > MaxSegments) refuse("%s lists %d segments; a disc holds at most %d", InfoName(), count, MaxSegments);
  if (count == 0) return;
  const std::int64_t first = FirstSegmentSector(info, count, refuse);
  if (first + count * SegmentSectors > track.sectors)
    refuse("%s lists %d segments from sector %lld, which do not fit in the data track of %lld sectors", InfoName(),
           count, static_cast<ll>(first), static_cast<ll>(track.sectors));
  const std::uint8_t* content = &info[InfoContent];
  if (content[0] & ContinuedItemBit) refuse("%s marks its first segment as the continuation of an item", InfoName());
  for (int segment = 0; segment < count; ++segment) {
    if (content[segment] & ContinuedItemBit) {
      ++SegmentItems.back().Segments;
      continue;
    }
    SegmentItem& item = SegmentItems.emplace_back();
    item.Number = segment + 1;
    item.Sector = first + segment * SegmentSectors;
    item.Segments = 1;
    item.Content = content[segment];
  }
  for (SegmentItem& item : SegmentItems) ScanItem(track, item, refuse);
}

// The row of `track` (a movie track's index 1 or later) that holds the
// data track's sector `sector`; -1 when there is none.
int RowOfEntry(int track, std::int64_t sector, const DataTrack& data) {
  const std::int64_t disc = RowDiscSector(data.row) + sector;
  for (int r = 0; r <= RunSettings.TrackCount; ++r) {
    if (TrackTable[r].Track != track || TrackTable[r].Index < 1) continue;
    const std::int64_t start = RowDiscSector(r);
    if (disc >= start && disc < start + RowImageSectors(r)) return r;
  }
  return -1;
}

void ReadEntries(const DataTrack& track, const LayoutRefusal& refuse) {
  Record entries;
  if (!ReadRecord(track, EntriesSector, entries))
    refuse("the image holds no %s record at sector %lld", EntriesName(), static_cast<ll>(EntriesSector));
  if (std::memcmp(entries.data(), "ENTRYVCD", 8) != 0 && std::memcmp(entries.data(), "ENTRYSVD", 8) != 0)
    refuse("%s at sector %lld begins with neither ENTRYVCD nor ENTRYSVD", EntriesName(),
           static_cast<ll>(EntriesSector));
  const auto count = static_cast<int>(BigEndian16(&entries[EntriesCount]));
  if (count < 1 || count > MaxEntries)
    refuse("%s lists %d entry points; it holds 1 to %d", EntriesName(), count, MaxEntries);
  std::int64_t previous = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = &entries[EntriesTable + 4 * static_cast<std::size_t>(i)];
    const std::optional<int> number = FromBcd(entry[0]);
    const std::optional<std::int64_t> sector = SectorOfAddress(entry + 1);
    if (!number || *number < 2 || !sector)
      refuse("entry %d of %s reads %02x %02x:%02x:%02x, not a BCD track from 02 and a BCD disc time", i + 1,
             EntriesName(), entry[0], entry[1], entry[2], entry[3]);
    if (*sector < previous)
      refuse("entry %d of %s at sector %lld goes back from sector %lld", i + 1, EntriesName(),
             static_cast<ll>(*sector), static_cast<ll>(previous));
    const int row = RowOfEntry(*number, *sector, track);
    if (row < 0)
      refuse("entry %d of %s at sector %lld lies outside track %d", i + 1, EntriesName(), static_cast<ll>(*sector),
             *number);
    EntryPoints.push_back({*number, *sector, row});
    previous = *sector;
  }
}

}  // namespace

void ReadDataTrack() {
  DiscKind = VideoCdKind::None;
  SegmentItems.clear();
  EntryPoints.clear();
  const std::optional<DataTrack> track = FindDataTrack();
  Record info;
  if (!track || !ReadRecord(*track, InfoSector, info)) return;
  const std::optional<VideoCdKind> kind = KindOfInfo(info);
  if (!kind) return;
  DiscKind = *kind;
  const LayoutRefusal refuse("Video CD data track", DiscFiles[static_cast<std::size_t>(TrackTable[track->row].File)].Path);
  ReadItems(*track, info, refuse);
  ReadEntries(*track, refuse);
}
