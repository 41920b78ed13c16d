#include "disc/nero_image.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/console.h"
#include "base/run_settings.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"
#include "engine/sector_formats.h"

namespace {

using ByteSpan = std::span<const std::uint8_t>;
using ull = unsigned long long;

// A real chunk chain is a few hundred bytes, a few KiB with CD-TEXT; the
// bounds keep a hostile file from costing memory or time.
constexpr std::uint64_t MaxChunkArea = 1 << 20;
constexpr int MaxChunks = 4096;
constexpr std::size_t MaxTracks = 99;
constexpr std::int64_t TrackAtOnceGap = 150;  // sectors between two tracks written one by one
// From a session's lead-out to the next session's first index 1: the
// lead-out (90 seconds after the first session, 30 after a later one), the
// next lead-in (60 seconds) and the first track's pregap.
constexpr std::int64_t GapAfterFirstSession = 6750 + 4500 + 150;
constexpr std::int64_t GapAfterLaterSession = 2250 + 4500 + 150;

std::uint64_t BigEndian(ByteSpan bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

struct Footer {
  std::uint64_t start = 0;  // where its 12 (NER5) or 8 (NERO) bytes begin
  std::uint64_t chunkOffset = 0;
};

std::optional<Footer> ReadFooter(ByteStream& stream) {
  const std::uint64_t fileSize = stream.SeekToEnd();
  std::array<std::uint8_t, 12> tail{};
  const std::size_t have = fileSize < tail.size() ? static_cast<std::size_t>(fileSize) : tail.size();
  stream.Seek(fileSize - have);
  if (have < 8 || stream.Read(tail.data() + tail.size() - have, have) != have) return std::nullopt;
  // NER5 first: in a NERO file the bytes before the footer are END!'s zero length.
  if (have == 12 && std::memcmp(tail.data(), "NER5", 4) == 0) return Footer{fileSize - 12, BigEndian(tail, 4, 8)};
  if (std::memcmp(tail.data() + 4, "NERO", 4) == 0) return Footer{fileSize - 8, BigEndian(tail, 8, 4)};
  return std::nullopt;
}

// Bytes per sector in the file for a track's mode code; 0 for a code not known.
std::int32_t SectorSizeOfMode(std::uint8_t code) {
  switch (code) {
    case 0x00: case 0x02: return 2048;
    case 0x03: return 2336;
    case 0x05: case 0x06: case 0x07: return 2352;
    case 0x0F: case 0x10: case 0x11: return 2448;
    default: return 0;
  }
}

bool IsMode1(std::uint8_t code) { return code == 0x00 || code == 0x05 || code == 0x0F; }

bool HasSyncAt(std::uint64_t offset) {
  std::array<std::uint8_t, SyncPattern.size()> bytes;
  InputStream.Seek(offset);
  return InputStream.Read(bytes.data(), bytes.size()) == bytes.size() && bytes == SyncPattern;
}

// A chunk id as it may be printed: bytes outside printable ASCII become '?'.
std::string PrintableId(ByteSpan id) {
  std::string text;
  for (std::uint8_t c : id) text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return text;
}

struct NeroTrack {
  int number = 0;
  std::int32_t sectorSize = 0;  // bytes per sector in the file
  bool mode1 = false;
  std::uint64_t index0 = 0, index1 = 0, end = 0;  // offsets in the file
  std::int64_t sector0 = 0, sector1 = 0;          // disc addresses of index 0 and index 1
  std::uint64_t startField = 0;                   // a track-at-once entry's start sector
  std::vector<IndexPoint> entries;                // its cue points of index 02 on
};

// The disc addresses a cue chunk gives: index 00 and 01 of each track, its
// entry points (index 02 on), and the lead-out.
struct CuePoints {
  std::array<std::optional<std::int64_t>, MaxTracks + 1> index0, index1;
  std::array<std::vector<IndexPoint>, MaxTracks + 1> entries;
  std::optional<std::int64_t> leadOut;
};

// A multi-session image repeats the track list, one per session, and for
// each session written at once its cue chunk; the n-th cue chunk belongs to
// the n-th disc-at-once track list.
struct NeroSession {
  bool discAtOnce = false;
  std::size_t firstTrack = 0, endTrack = 0;  // its tracks in the disc's list
};

class NeroLayout {
 public:
  NeroLayout(const LayoutRefusal& refuse, std::uint64_t chunkOffset, std::vector<std::uint8_t> area)
      : refuse_(refuse), chunkOffset_(chunkOffset), area_(std::move(area)) {}

  void WalkChunks();
  void PlaceTracks();
  void MakeRows() const;

 private:
  void ReadChunk(const std::string& id, ByteSpan body);
  void ReadCuePoints(const std::string& id, ByteSpan body);
  void ReadDiscAtOnce(const std::string& id, ByteSpan body);
  void ReadTrackAtOnce(const std::string& id, ByteSpan body);
  std::int64_t CueSector(const std::string& id, ByteSpan point) const;
  int CueNumber(std::uint8_t byte) const;
  void StoreCuePoint(std::optional<std::int64_t>& slot, int track, int index, std::int64_t sector) const;
  std::int32_t ReadableSize(int track, std::int32_t size) const;
  std::int32_t TrackAtOnceSize(int track, std::uint8_t mode, std::uint64_t offset, std::uint64_t length) const;
  void CheckInsideData(int track, std::uint64_t start, std::uint64_t length) const;
  void CheckWholeSectors(int track, std::uint64_t length, std::int32_t size) const;
  void BeginSession(bool discAtOnce);
  std::int64_t PlaceAtOnce(const NeroSession& session, const CuePoints& cue);
  std::int64_t PlaceTrackByTrack(const NeroSession& session, std::int64_t start);

  const LayoutRefusal& refuse_;
  std::uint64_t chunkOffset_;
  std::vector<std::uint8_t> area_;
  std::vector<NeroTrack> tracks_;
  std::vector<NeroSession> sessions_;
  std::vector<CuePoints> cueChunks_;
};

// Every step moves forward by at least the 8 bytes of a header and the
// chain is bounded by the footer, so the walk ends; the count is capped too.
void NeroLayout::WalkChunks() {
  std::size_t position = 0;
  for (int count = 0;; ++count) {
    if (count == MaxChunks) refuse_("more than %d chunks", MaxChunks);
    if (area_.size() - position < 8) refuse_("the chunk list reaches the footer without its END! chunk");
    const ByteSpan header(area_.data() + position, 8);
    const std::string id = PrintableId(header.first(4));
    const std::uint64_t length = BigEndian(header, 4, 4);
    const std::size_t bodyStart = position + 8;
    if (length > area_.size() - bodyStart)
      refuse_("the %s chunk at offset %llu runs past the footer", id.c_str(), static_cast<ull>(chunkOffset_ + position));
    const ByteSpan body(area_.data() + bodyStart, static_cast<std::size_t>(length));
    if (id == "END!") {
      if (length != 0) refuse_("the END! chunk has the length %llu, not 0", static_cast<ull>(length));
      return;
    }
    ReadChunk(id, body);
    position = bodyStart + body.size();
  }
}

void NeroLayout::ReadChunk(const std::string& id, ByteSpan body) {
  if (id == "CUES" || id == "CUEX") return ReadCuePoints(id, body);
  if (id == "DAOI" || id == "DAOX") return ReadDiscAtOnce(id, body);
  if (id == "ETNF" || id == "ETN2") return ReadTrackAtOnce(id, body);
  if ((id == "SINF" || id == "MTYP") && body.size() != 4)
    refuse_("the %s chunk has the length %zu, not 4", id.c_str(), body.size());
}

void NeroLayout::ReadCuePoints(const std::string& id, ByteSpan body) {
  if (body.size() % 8 != 0) refuse_("the %s chunk of %zu bytes does not hold whole 8-byte cue points", id.c_str(), body.size());
  if (cueChunks_.size() == MaxTracks) refuse_("more than %zu cue chunks", MaxTracks);
  CuePoints& cue = cueChunks_.emplace_back();
  std::int64_t previous = LeadInSector;
  for (std::size_t at = 0; at < body.size(); at += 8) {
    const ByteSpan point = body.subspan(at, 8);
    const std::int64_t sector = CueSector(id, point);
    if (sector < previous)
      refuse_("the cue points are out of order: sector %lld follows sector %lld", static_cast<long long>(sector),
              static_cast<long long>(previous));
    previous = sector;
    if (point[1] == 0xAA) {
      if (cue.leadOut) refuse_("the cue points give the lead-out twice");
      cue.leadOut = sector;
      continue;
    }
    const int track = CueNumber(point[1]);
    const int index = CueNumber(point[2]);
    if (track == 0) continue;  // the lead-in
    if (index > 1)
      cue.entries[track].push_back({index, sector});
    else
      StoreCuePoint(index == 0 ? cue.index0[track] : cue.index1[track], track, index, sector);
  }
}

// CUEX holds a signed sector number, CUES a BCD time from MSF 00:00:00.
std::int64_t NeroLayout::CueSector(const std::string& id, ByteSpan point) const {
  std::int64_t sector = 0;
  if (id == "CUEX") {
    sector = static_cast<std::int32_t>(static_cast<std::uint32_t>(BigEndian(point, 4, 4)));
  } else {
    const int minutes = CueNumber(point[5]), seconds = CueNumber(point[6]), frames = CueNumber(point[7]);
    if (point[4] != 0 || seconds >= 60 || frames >= 75)
      refuse_("a cue point has the time %02x %02x:%02x:%02x", point[4], point[5], point[6], point[7]);
    sector = (minutes * 60 + seconds) * 75 + frames + LeadInSector;
  }
  if (sector < LeadInSector || sector > LastDiscSector)
    refuse_("a cue point lies at sector %lld, outside the disc", static_cast<long long>(sector));
  return sector;
}

int NeroLayout::CueNumber(std::uint8_t byte) const {
  const std::optional<int> number = FromBcd(byte);
  if (!number) refuse_("a cue point holds the byte 0x%02x, which is not a BCD number", byte);
  return *number;
}

void NeroLayout::StoreCuePoint(std::optional<std::int64_t>& slot, int track, int index, std::int64_t sector) const {
  if (slot) refuse_("the cue points give track %d index %02d twice", track, index);
  slot = sector;
}

void NeroLayout::BeginSession(bool discAtOnce) {
  if (sessions_.size() == MaxTracks) refuse_("more than %zu track lists", MaxTracks);
  sessions_.push_back({discAtOnce, tracks_.size(), tracks_.size()});
}

void NeroLayout::ReadDiscAtOnce(const std::string& id, ByteSpan body) {
  BeginSession(true);
  const std::size_t width = id == "DAOX" ? 8 : 4;
  const std::size_t entrySize = 18 + 3 * width;
  constexpr std::size_t HeaderSize = 22;
  if (body.size() < HeaderSize) refuse_("the %s chunk of %zu bytes is shorter than its header", id.c_str(), body.size());
  const int first = body[20], last = body[21];
  if (first < 1 || first > last || last > static_cast<int>(MaxTracks))
    refuse_("the %s chunk names the tracks %d to %d", id.c_str(), first, last);
  if (!tracks_.empty() && first <= tracks_.back().number)
    refuse_("the %s chunk names the tracks %d to %d, not after track %d of the session before", id.c_str(), first,
            last, tracks_.back().number);
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  if (body.size() != HeaderSize + count * entrySize)
    refuse_("the %s chunk of %zu bytes does not hold %zu tracks of %zu bytes", id.c_str(), body.size(), count, entrySize);
  for (std::size_t i = 0; i < count; ++i) {
    const ByteSpan entry = body.subspan(HeaderSize + i * entrySize, entrySize);
    NeroTrack track;
    track.number = first + static_cast<int>(i);
    const auto size = static_cast<std::int32_t>(BigEndian(entry, 12, 2));
    const std::uint8_t mode = entry[14];
    if (SectorSizeOfMode(mode) == 0) refuse_("track %d has the unknown mode code 0x%02x", track.number, mode);
    if (SectorSizeOfMode(mode) != size)
      refuse_("track %d has %d-byte sectors, which its mode code 0x%02x does not have", track.number, size, mode);
    track.sectorSize = ReadableSize(track.number, size);
    track.mode1 = IsMode1(mode);
    track.index0 = BigEndian(entry, 18, width);
    track.index1 = BigEndian(entry, 18 + width, width);
    track.end = BigEndian(entry, 18 + 2 * width, width);
    if (track.index0 > track.index1 || track.index1 > track.end)
      refuse_("track %d has its offsets out of order: index 0 at %llu, index 1 at %llu, end at %llu", track.number,
              static_cast<ull>(track.index0), static_cast<ull>(track.index1), static_cast<ull>(track.end));
    CheckInsideData(track.number, track.index0, track.end - track.index0);
    CheckWholeSectors(track.number, track.index1 - track.index0, size);
    CheckWholeSectors(track.number, track.end - track.index1, size);
    tracks_.push_back(track);
  }
  sessions_.back().endTrack = tracks_.size();
}

void NeroLayout::ReadTrackAtOnce(const std::string& id, ByteSpan body) {
  const std::size_t width = id == "ETN2" ? 8 : 4;
  const std::size_t entrySize = 12 + 2 * width + (width == 8 ? 4 : 0);
  if (body.empty() || body.size() % entrySize != 0)
    refuse_("the %s chunk of %zu bytes does not hold whole %zu-byte track entries", id.c_str(), body.size(), entrySize);
  // The tracks are numbered on from the session before.
  const std::size_t before = tracks_.empty() ? 0 : static_cast<std::size_t>(tracks_.back().number);
  if (before + body.size() / entrySize > MaxTracks)
    refuse_("the %s chunk lists %zu tracks; a disc holds at most 99", id.c_str(), before + body.size() / entrySize);
  BeginSession(false);
  for (std::size_t at = 0; at < body.size(); at += entrySize) {
    const ByteSpan entry = body.subspan(at, entrySize);
    NeroTrack track;
    track.number = static_cast<int>(before + tracks_.size() - sessions_.back().firstTrack) + 1;
    const std::uint64_t offset = BigEndian(entry, 0, width);
    const std::uint64_t length = BigEndian(entry, width, width);
    const std::uint8_t mode = entry[2 * width + 3];
    track.startField = BigEndian(entry, 2 * width + 4, 4);
    CheckInsideData(track.number, offset, length);
    track.sectorSize = TrackAtOnceSize(track.number, mode, offset, length);
    track.mode1 = IsMode1(mode);
    CheckWholeSectors(track.number, length, track.sectorSize);
    track.index0 = track.index1 = offset;
    track.end = offset + length;
    tracks_.push_back(track);
  }
  sessions_.back().endTrack = tracks_.size();
}

// Every size a mode code has is read; the 2448-byte ones are raw sectors
// with their subchannel data behind.
std::int32_t NeroLayout::ReadableSize(int track, std::int32_t size) const {
  if (size != 2048 && size != 2336 && size != 2352 && size != 2448)
    refuse_("track %d has %d-byte sectors; only 2048, 2336, 2352 and 2448 are read", track, size);
  return size;
}

// Mode code 6 in a track-at-once list is also written for Mode 2 sectors
// stored without their sync and header: the sectors are raw only when the
// length divides by 2352 and the track begins with the sync pattern.
std::int32_t NeroLayout::TrackAtOnceSize(int track, std::uint8_t mode, std::uint64_t offset,
                                         std::uint64_t length) const {
  if (mode == 0x06)
    return static_cast<std::int32_t>(length % RawSectorSize == 0 && HasSyncAt(offset) ? RawSectorSize
                                                                                      : HeaderlessSectorSize);
  const std::int32_t size = SectorSizeOfMode(mode);
  if (size == 0) refuse_("track %d has the unknown mode code 0x%02x", track, mode);
  return ReadableSize(track, size);
}

// Tracks lie in the sector data in their order, none overlapping the one before.
void NeroLayout::CheckInsideData(int track, std::uint64_t start, std::uint64_t length) const {
  if (start > chunkOffset_ || length > chunkOffset_ - start)
    refuse_("track %d runs from offset %llu past the end of the sector data at %llu", track, static_cast<ull>(start),
            static_cast<ull>(chunkOffset_));
  const std::uint64_t previousEnd = tracks_.empty() ? 0 : tracks_.back().end;
  if (start < previousEnd)
    refuse_("track %d starts at offset %llu, inside the track before it, which ends at %llu", track,
            static_cast<ull>(start), static_cast<ull>(previousEnd));
}

void NeroLayout::CheckWholeSectors(int track, std::uint64_t length, std::int32_t size) const {
  if (length % static_cast<std::uint64_t>(size) != 0)
    refuse_("track %d has %llu bytes, not a whole number of %d-byte sectors", track, static_cast<ull>(length), size);
}

// The disc addresses of a session written at once come from its cue
// points, which must name the same tracks as its track list. Returns the
// session's lead-out.
std::int64_t NeroLayout::PlaceAtOnce(const NeroSession& session, const CuePoints& cue) {
  const int first = tracks_[session.firstTrack].number, last = tracks_[session.endTrack - 1].number;
  for (int t = 1; t <= static_cast<int>(MaxTracks); ++t)
    if ((cue.index1[t] || !cue.entries[t].empty()) && (t < first || t > last))
      refuse_("the cue points name track %d, which the track list does not hold", t);
  if (!cue.leadOut) refuse_("the cue points have no lead-out (track AA)");
  for (std::size_t i = session.firstTrack; i < session.endTrack; ++i) {
    NeroTrack& track = tracks_[i];
    const std::optional<std::int64_t>& index1 = cue.index1[track.number];
    if (!index1) refuse_("track %d has no index 01 cue point", track.number);
    track.sector1 = *index1;
    const auto pregap = static_cast<std::int64_t>((track.index1 - track.index0) / static_cast<std::uint64_t>(track.sectorSize));
    track.sector0 = cue.index0[track.number].value_or(track.sector1 - pregap);
    track.entries = cue.entries[track.number];
  }
  return *cue.leadOut;
}

// No pregap is stored track by track: on the disc a two-second gap precedes
// every track, and the session begins at `start`. Returns its lead-out.
std::int64_t NeroLayout::PlaceTrackByTrack(const NeroSession& session, std::int64_t start) {
  std::int64_t sector = start;
  for (std::size_t i = session.firstTrack; i < session.endTrack; ++i) {
    NeroTrack& track = tracks_[i];
    const auto sectors = static_cast<std::int64_t>((track.end - track.index1) / static_cast<std::uint64_t>(track.sectorSize));
    if (sector + sectors - 1 > LastDiscSector)
      refuse_("track %d ends past the disc's last sector (99:59:74)", track.number);
    if (track.startField != track.index1 / static_cast<std::uint64_t>(track.sectorSize) &&
        track.startField != static_cast<std::uint64_t>(sector))
      Print("\n** %s: track %d gives its start as sector %llu; it is read at sector %lld. **\n\n",
            refuse_.File().c_str(), track.number, static_cast<ull>(track.startField), static_cast<long long>(sector));
    track.sector0 = track.sector1 = sector;
    sector += sectors + TrackAtOnceGap;
  }
  return sector - TrackAtOnceGap;
}

// Every session's tracks get their disc addresses, session after session,
// each later session behind the gap that follows the one before.
void NeroLayout::PlaceTracks() {
  if (sessions_.empty()) refuse_("no track list (DAOI, DAOX, ETNF or ETN2 chunk)");
  for (const NeroTrack& track : tracks_)
    if (track.end == track.index1) refuse_("track %d holds no sector", track.number);
  std::size_t atOnce = 0;
  for (const NeroSession& session : sessions_) atOnce += session.discAtOnce ? 1 : 0;
  if (atOnce > 0 && cueChunks_.empty()) refuse_("the disc-at-once track list has no cue points (CUES or CUEX chunk)");
  if (cueChunks_.size() != atOnce)
    refuse_("cue chunks: %zu, disc-at-once track lists: %zu; a session written at once has one of each",
            cueChunks_.size(), atOnce);
  std::size_t cueChunk = 0;
  std::optional<std::int64_t> leadOut;
  for (const NeroSession& session : sessions_) {
    const std::int64_t start =
        !leadOut ? 0 : *leadOut + (&session == &sessions_[1] ? GapAfterFirstSession : GapAfterLaterSession);
    if (session.discAtOnce) {
      const std::int64_t end = PlaceAtOnce(session, cueChunks_[cueChunk++]);
      if (leadOut && tracks_[session.firstTrack].sector0 < *leadOut)
        refuse_("track %d starts at sector %lld, before the lead-out of the session before at %lld",
                tracks_[session.firstTrack].number, static_cast<long long>(tracks_[session.firstTrack].sector0),
                static_cast<long long>(*leadOut));
      leadOut = end;
    } else {
      leadOut = PlaceTrackByTrack(session, start);
    }
  }
}

// Each track's rows in disc order, the sessions one after another.
void NeroLayout::MakeRows() const {
  // Every offset lies before the chunks, inside the file, so it fits a signed offset.
  const auto at = [](std::uint64_t offset) { return static_cast<std::int64_t>(offset); };
  for (std::size_t s = 0; s < sessions_.size(); ++s) {
    for (std::size_t i = sessions_[s].firstTrack; i < sessions_[s].endTrack; ++i) {
      const NeroTrack& track = tracks_[i];
      const RowFormat format = FormatOfStride(track.sectorSize, static_cast<std::int16_t>(s + 1));
      AppendTrackRows(refuse_,
                      {track.number, track.sector0, track.sector1, at(track.index0), at(track.index1), at(track.end), format,
                       track.entries},
                      i == 0);
    }
  }
  FinishImageRows(refuse_, tracks_.size() == 1 && !tracks_.front().mode1);
}

}  // namespace

bool EndsInNeroFooter(ByteStream& stream) { return ReadFooter(stream).has_value(); }

void ReadNeroImage() {
  const LayoutRefusal refuse("Nero image", RunSettings.InputName);
  const std::optional<Footer> footer = ReadFooter(InputStream);
  if (!footer) refuse("no Nero footer at the end of the file");
  const std::uint64_t footerStart = footer->start;
  const std::uint64_t chunkOffset = footer->chunkOffset;
  if (chunkOffset == 0) refuse("the footer places the chunks at offset 0, before any sector data");
  if (chunkOffset > footerStart || footerStart - chunkOffset < 8)
    refuse("the footer places the chunks at offset %llu, with no room for one before the footer at %llu",
           static_cast<ull>(chunkOffset), static_cast<ull>(footerStart));
  if (footerStart - chunkOffset > MaxChunkArea)
    refuse("the chunks from offset %llu take %llu bytes, more than the %llu a Nero image uses",
           static_cast<ull>(chunkOffset), static_cast<ull>(footerStart - chunkOffset), static_cast<ull>(MaxChunkArea));
  std::vector<std::uint8_t> area(static_cast<std::size_t>(footerStart - chunkOffset));
  InputStream.Seek(chunkOffset);
  if (InputStream.Read(area.data(), area.size()) != area.size()) refuse("the chunks could not be read whole");
  NeroLayout layout(refuse, chunkOffset, std::move(area));
  layout.WalkChunks();
  layout.PlaceTracks();
  layout.MakeRows();
  DiscFiles.push_back({RunSettings.InputName, InputStream.Name(), chunkOffset});
}
