/*
 * Builds small disc images in memory for tests: Nero, CloneCD, Alcohol and DiscJuggler layouts
 * around the raw 2352-byte sectors of a BIN. The functions ending in "Of" turn a list of DiscTrack
 * into a format's own track entries, and the body, descriptor and tail builders serialize such
 * entries, so a test can also call those with entries of its own. Sector numbers count from 0 at
 * the start of the BIN, which makes the first pregap begin at -150. Offsets are computed while the
 * bytes are laid out, so the order of the appends is the file format. The builders that call
 * back() on their track list need at least one track.
 */
#include "tests/support/disc_images.h"

#include <cstdio>

namespace {

constexpr std::uint64_t RawSectorBytes = 2352;

// Packs a number from 0 to 99 as two decimal digits, one per nibble: 45 gives 4 << 4 | 5 = 0x45.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

std::string Formatted(const char* format, long long a, long long b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Appends the low `width` bytes of `value`, highest first; 0x1234 at width 4 becomes 00 00 12 34.
// Higher bytes are dropped without notice, so the caller picks a width that holds the value.
void AppendBigEndian(Bytes& bytes, std::uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes NeroChunk(std::string_view id, const Bytes& body) {
  Bytes chunk(id.begin(), id.end());
  // The size counts the body alone, not the 8 bytes of id and size before it; a reader steps to
  // the next chunk by it.
  AppendBigEndian(chunk, body.size(), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

Bytes NeroImage(const Bytes& data, const Bytes& chunks, NeroFooter footer) {
  Bytes image = Concat({data, chunks});
  const char* id = footer == NeroFooter::V2 ? "NER5" : "NERO";
  image.insert(image.end(), id, id + 4);
  // The footer ends with the offset of the first chunk, which is the size of the data because the
  // chunks follow it directly. The footer is 12 bytes in V2 and 8 in V1, so a reader can find it
  // from the end of the file.
  AppendBigEndian(image, data.size(), footer == NeroFooter::V2 ? 8 : 4);
  return image;
}

Bytes CuexBody(const std::vector<NeroCuePoint>& points) {
  Bytes body;
  for (const NeroCuePoint& point : points) {
    body.insert(body.end(), {0x41, point.track, point.index, 0x00});
    // The sector is signed: the cast keeps the two's complement form, so -150 is written as FF FF
    // FF 6A.
    AppendBigEndian(body, static_cast<std::uint32_t>(point.sector), 4);
  }
  return body;
}

Bytes CuesBody(const std::vector<NeroCuePoint>& points) {
  Bytes body;
  for (const NeroCuePoint& point : points) {
    // The older cue chunk holds a BCD minute, second and frame counted from the start of the first
    // pregap, so 150 is added and -150 becomes 00:00:00. Sector 6000 gives 6150 frames: 6150 /
    // 4500 = 1, 6150 / 75 % 60 = 22, 6150 % 75 = 0, written 01 22 00. A sector below -150 has no
    // such form.
    const int frames = point.sector + 150;
    body.insert(body.end(), {0x41, point.track, point.index, 0x00, 0x00, Bcd(frames / 4500), Bcd(frames / 75 % 60),
                             Bcd(frames % 75)});
  }
  return body;
}

Bytes DaoBody(int first, const std::vector<NeroDaoTrack>& tracks, int width, std::uint8_t discType) {
  Bytes body;
  // The length covers the whole body, its own 4 bytes included: 4 + 14 + 4 = 22 ahead of the
  // tracks, then 12 + 2 + 4 = 18 and three offsets per track. Two tracks at width 8 give 22 + 2 ×
  // 42 = 106. Any field added below must be counted here too.
  const std::size_t length = 22 + tracks.size() * (18 + 3 * static_cast<std::size_t>(width));
  AppendBigEndian(body, length, 4);
  body.resize(body.size() + 14, 0x00);  // MCN and a zero
  // The first and last track numbers are plain binary here, unlike the BCD numbers in the cue
  // points.
  body.insert(body.end(), {discType, 0x01, static_cast<std::uint8_t>(first),
                           static_cast<std::uint8_t>(first + static_cast<int>(tracks.size()) - 1)});
  for (const NeroDaoTrack& track : tracks) {
    body.resize(body.size() + 12, 0x00);  // ISRC
    AppendBigEndian(body, track.sectorSize, 2);
    body.insert(body.end(), {track.mode, 0x00, 0x00, 0x01});
    for (std::uint64_t offset : {track.index0, track.index1, track.end}) AppendBigEndian(body, offset, width);
  }
  return body;
}

// Writes one fixed-size record per track, 20 bytes at width 4 and 32 at width 8, with no count:
// the number of tracks follows from the chunk's size.
Bytes TaoBody(const std::vector<NeroTaoTrack>& tracks, int width) {
  Bytes body;
  for (const NeroTaoTrack& track : tracks) {
    AppendBigEndian(body, track.offset, width);
    AppendBigEndian(body, track.length, width);
    AppendBigEndian(body, track.mode, 4);
    AppendBigEndian(body, track.start, 4);
    AppendBigEndian(body, 0, width);
  }
  return body;
}

// Makes a disc-at-once image with the first pregap in the file. The same track list feeds the cue
// points and the DAO entries, so the two chunks agree on where the tracks lie.
Bytes NeroDaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, NeroFooter footer) {
  const bool v2 = footer == NeroFooter::V2;
  std::vector<NeroCuePoint> points{{0x00, 0x00, -150}};
  std::vector<NeroDaoTrack> entries;
  // The file starts with 150 sectors of pregap that the BIN lacks, so sector 0 lies at byte 150 ×
  // 2352 = 352800.
  const auto offset = [](int sector) { return static_cast<std::uint64_t>(sector + 150) * RawSectorBytes; };
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& track = tracks[i];
    const int index0 = i == 0 ? -150 : track.index0;  // the disc's first pregap lies before sector 0
    const std::uint8_t number = Bcd(static_cast<int>(i) + 1);
    points.push_back({number, 0x00, index0});
    points.push_back({number, 0x01, track.index1});
    // Indexes after INDEX 01 are numbered from 2, hence e + 2.
    for (std::size_t e = 0; e < track.entries.size(); ++e)
      points.push_back({number, Bcd(static_cast<int>(e) + 2), track.entries[e]});
    entries.push_back({2352, 0x06, offset(index0), offset(track.index1), offset(track.end)});
  }
  // 0xAA is the lead-out's track number; its point gives the end of the last track.
  points.push_back({0xAA, 0x01, tracks.back().end});
  Bytes sectors = Concat({Bytes(150 * RawSectorBytes, 0x00), bin});
  // Cuts or zero-fills the data to the end of the last track, so that the offsets in the DAO
  // entries lie within it even when the BIN is shorter.
  sectors.resize(static_cast<std::size_t>(offset(tracks.back().end)));
  const Bytes chunks = Concat({NeroChunk(v2 ? "CUEX" : "CUES", v2 ? CuexBody(points) : CuesBody(points)),
                               NeroChunk(v2 ? "DAOX" : "DAOI", DaoBody(1, entries, v2 ? 8 : 4)),
                               NeroChunk("SINF", {0, 0, 0, static_cast<std::uint8_t>(tracks.size())}),
                               NeroChunk("MTYP", {0, 0, 0, 1}), NeroChunk("END!", {})});
  return NeroImage(sectors, chunks, footer);
}

// Makes a track-at-once image that holds the sectors from INDEX 01 to the end of each track;
// pregaps and further indexes are left out.
Bytes NeroTaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks) {
  Bytes sectors;
  std::vector<NeroTaoTrack> entries;
  for (const DiscTrack& track : tracks) {
    const std::uint64_t offset = sectors.size();
    for (int s = track.index1; s < track.end; ++s) {
      // Skips the 12 sync and 4 header bytes of the raw sector and keeps the remaining 2336.
      const Bytes sector = Slice(bin, static_cast<std::size_t>(s) * RawSectorBytes + 16, 2336);
      sectors.insert(sectors.end(), sector.begin(), sector.end());
    }
    // The start is the sector's position in the packed data, not on the source disc: after a first
    // track of 10 sectors the second has offset 23360 and start 23360 / 2336 = 10.
    entries.push_back({offset, sectors.size() - offset, 0x03, static_cast<std::uint32_t>(offset / 2336)});
  }
  return NeroImage(sectors, Concat({NeroChunk("ETNF", TaoBody(entries, 4)), NeroChunk("END!", {})}), NeroFooter::V1);
}

std::string CloneCdTextOf(const std::vector<DiscTrack>& tracks) {
  const int count = static_cast<int>(tracks.size());
  std::string text = Formatted(
      "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=%lld\r\nSessions=1\r\nDataTracksScrambled=0\r\nCDTextLength=0\r\n"
      "[Session 1]\r\nPreGapMode=2\r\nPreGapSubC=0\r\n",
      count + 3);
  // Writes one TOC entry, giving the same position twice: as minute, second and frame with the
  // 150-sector lead added, and as the plain sector number in PLBA. The two must agree, so both
  // come from `plba`.
  const auto entry = [&text](int number, int point, int plba) {
    text += Formatted("[Entry %lld]\r\nSession=1\r\nPoint=0x%02llx\r\nADR=0x01\r\nControl=0x04\r\nTrackNo=0\r\n", number,
                      point) +
            Formatted("AMin=0\r\nASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=%lld\r\nPSec=%lld\r\n",
                      (plba + 150) / 4500, (plba + 150) / 75 % 60) +
            Formatted("PFrame=%lld\r\nPLBA=%lld\r\n", (plba + 150) % 75, plba);
  };
  // For point A0 the address fields carry values, not a place: 6750 + 150 = 6900 frames is
  // 1:32:00, so PMin is the first track, 1, and PSec is 32 (0x20), the CD-ROM XA disc type.
  entry(0, 0xA0, 6750);
  // Point A1 carries the last track number in PMin: with 3 tracks, 3 × 4500 - 150 comes out as
  // 3:00:00.
  entry(1, 0xA1, count * 4500 - 150);
  entry(2, 0xA2, tracks.back().end);
  for (int i = 0; i < count; ++i) entry(3 + i, i + 1, tracks[static_cast<std::size_t>(i)].index1);
  for (int i = 0; i < count; ++i) {
    const DiscTrack& track = tracks[static_cast<std::size_t>(i)];
    text += Formatted("[TRACK %lld]\r\nMODE=2\r\n", i + 1);
    // A track whose two indexes coincide has no pregap and gets no INDEX 0 line.
    if (track.index0 < track.index1) text += Formatted("INDEX 0=%lld\r\n", track.index0);
    text += Formatted("INDEX 1=%lld\r\n", track.index1);
    for (std::size_t e = 0; e < track.entries.size(); ++e)
      text += Formatted("INDEX %lld=%lld\r\n", static_cast<int>(e) + 2, track.entries[e]);
  }
  return text;
}

// The counterpart of AppendBigEndian, lowest byte first: 0x1234 at width 4 becomes 34 12 00 00. A
// signed sector is cast to 32 bits by the callers before it comes here.
void AppendLittleEndian(Bytes& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

namespace {

// Builds one 80-byte entry of the descriptor. A null `track` makes an entry for a lead-in point,
// zero past its point byte; otherwise `extra` and `record` are the file offsets of the track's
// pregap and length pair and of the file name record. The resizes to 12, 0x24 and 80 pin the
// fields to their fixed positions.
Bytes AlcoholEntry(std::uint8_t point, const AlcoholTrack* track, std::uint32_t extra, std::uint32_t record) {
  Bytes entry{static_cast<std::uint8_t>(track ? 0xEC : 0x00),
              static_cast<std::uint8_t>(track && track->stride == 2448 ? 0x08 : 0x00), 0x14, 0x00, point};
  entry.resize(12, 0x00);
  if (track) {
    AppendLittleEndian(entry, extra, 4);
    AppendLittleEndian(entry, track->stride, 2);
    entry.push_back(0x02);
    entry.resize(0x24, 0x00);
    AppendLittleEndian(entry, static_cast<std::uint32_t>(track->start), 4);
    AppendLittleEndian(entry, track->offset, 8);
    AppendLittleEndian(entry, 1, 4);
    AppendLittleEndian(entry, record, 4);
  }
  entry.resize(80, 0x00);
  return entry;
}

}  // namespace

Bytes AlcoholDescriptor(const std::vector<AlcoholSession>& sessions, const std::string& name, bool wide) {
  Bytes header{'M', 'E', 'D', 'I', 'A', ' ', 'D', 'E', 'S', 'C', 'R', 'I', 'P', 'T', 'O', 'R', 1, 4, 0, 0};
  AppendLittleEndian(header, sessions.size(), 2);
  AppendLittleEndian(header, 2, 2);
  header.resize(0x50, 0x00);
  // The header ends with the offset of the session table, 0x58, which is also the header's full
  // size: 0x50 bytes and these 8.
  AppendLittleEndian(header, 0x58, 8);
  std::size_t entryCount = 0, trackCount = 0;
  for (const AlcoholSession& session : sessions) {
    entryCount += 3 + session.tracks.size();
    trackCount += session.tracks.size();
  }
  // The blocks are placed before they are written: header, 24 bytes per session, 80 per entry, 8
  // per track, then the name record. One session of two tracks has entries at 88 + 24 = 112,
  // extras at 112 + 5 × 80 = 512 and the record at 512 + 16 = 528. The Concat at the end must keep
  // this order.
  auto entryAt = static_cast<std::uint32_t>(0x58 + 24 * sessions.size());
  auto extraAt = static_cast<std::uint32_t>(entryAt + 80 * entryCount);
  const auto recordAt = static_cast<std::uint32_t>(extraAt + 8 * trackCount);
  Bytes table, entries, extras;
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    const AlcoholSession& session = sessions[s];
    AppendLittleEndian(table, static_cast<std::uint32_t>(session.first), 4);
    AppendLittleEndian(table, static_cast<std::uint32_t>(session.end), 4);
    AppendLittleEndian(table, s + 1, 2);
    table.insert(table.end(), {static_cast<std::uint8_t>(3 + session.tracks.size()), 3});
    AppendLittleEndian(table, static_cast<std::uint32_t>(session.tracks.front().point), 2);
    AppendLittleEndian(table, static_cast<std::uint32_t>(session.tracks.back().point), 2);
    AppendLittleEndian(table, 0, 4);
    AppendLittleEndian(table, entryAt, 4);
    // Three lead-in entries come before a session's tracks, which is the 3 in the entry counts
    // above.
    for (std::uint8_t point : {0xA0, 0xA1, 0xA2}) entries = Concat({entries, AlcoholEntry(point, nullptr, 0, 0)});
    for (const AlcoholTrack& track : session.tracks) {
      entries = Concat({entries, AlcoholEntry(static_cast<std::uint8_t>(track.point), &track, extraAt, recordAt)});
      AppendLittleEndian(extras, track.pregap, 4);
      AppendLittleEndian(extras, track.length, 4);
      extraAt += 8;
    }
    entryAt += static_cast<std::uint32_t>(80 * (3 + session.tracks.size()));
  }
  Bytes record;
  // The name follows the 16-byte record, and the next field tells whether its characters take one
  // byte or two. The tracks of every session point at this one record.
  AppendLittleEndian(record, recordAt + 16, 4);
  AppendLittleEndian(record, wide ? 1 : 0, 4);
  record.resize(16, 0x00);
  for (char c : name) AppendLittleEndian(record, static_cast<std::uint8_t>(c), wide ? 2 : 1);
  AppendLittleEndian(record, 0, wide ? 2 : 1);
  return Concat({header, table, entries, extras, record});
}

// Describes the tracks as one session whose data file starts at sector 0, so INDEX 01 of a track
// lies at index1 × stride. A stride of 2448 matches what WithSubchannel writes; the first pregap
// is declared as 150 sectors but is not in that file.
AlcoholSession AlcoholSessionOf(const std::vector<DiscTrack>& tracks, std::uint16_t stride) {
  AlcoholSession session{-150, tracks.back().end, {}};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& track = tracks[i];
    const auto pregap = static_cast<std::uint32_t>(i == 0 ? 150 : track.index1 - track.index0);
    session.tracks.push_back({static_cast<int>(i) + 1, track.index1, static_cast<std::uint64_t>(track.index1) * stride,
                              pregap, static_cast<std::uint32_t>(track.end - track.index1), stride});
  }
  return session;
}

namespace {

// `length` bytes of made-up subchannel data for the sector at byte `at`:
// never zero, so that they hold no start code.
void AppendSubchannel(Bytes& data, std::size_t at, std::size_t length) {
  // The remainder is at most 250, so the bytes run from 1 to 251. They differ between sectors: the
  // first byte is 1 for sector 0 and 2352 / 16 + 1 = 148 for sector 1.
  for (std::size_t i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>((at / 16 + i * 7) % 251 + 1));
}

}  // namespace

// Follows each sector with 96 bytes of subchannel, 2448 in all. `bin` must hold whole sectors,
// since a full 2352 bytes are copied at each step.
Bytes WithSubchannel(const Bytes& bin) {
  Bytes data;
  for (std::size_t at = 0; at < bin.size(); at += RawSectorBytes) {
    data.insert(data.end(), bin.begin() + static_cast<std::ptrdiff_t>(at),
                bin.begin() + static_cast<std::ptrdiff_t>(at + RawSectorBytes));
    AppendSubchannel(data, at, 96);
  }
  return data;
}

namespace {

// What a track entry and the disc entry of version 3.0 and later begin with.
Bytes DiscJugglerLeadingBlock() {
  Bytes block(4, 0x00);
  for (int half = 0; half < 2; ++half) block.insert(block.end(), {0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  // The 8 is the length of the file name that follows it; the two must change together.
  block.insert(block.end(), {0xAB, 0x00, 0x10, 0x02, 8, 'd', 'i', 's', 'c', '.', 'c', 'd', 'i'});
  block.resize(block.size() + 11, 0x00);
  for (std::uint64_t word : {2u, 0u, 0x80000000u, 360000u, 0x980000u}) AppendLittleEndian(block, word, 4);
  return block;
}

}  // namespace

Bytes DiscJugglerTail(const std::vector<DiscJugglerTrack>& tracks, std::uint64_t dataSize, DiscJugglerVersion version) {
  const bool later = version != DiscJugglerVersion::V2;
  // The count is taken from the last track, so the tracks must come in session order, and each
  // session from 0 up needs a track because mine.front() is read below.
  const int sessions = tracks.back().session + 1;
  Bytes tail;
  AppendLittleEndian(tail, static_cast<std::uint64_t>(sessions), 2);
  for (int s = 0; s < sessions; ++s) {
    std::vector<DiscJugglerTrack> mine;
    for (const DiscJugglerTrack& track : tracks)
      if (track.session == s) mine.push_back(track);
    AppendLittleEndian(tail, mine.size(), 2);
    for (std::size_t n = 0; n < mine.size(); ++n) {
      const DiscJugglerTrack& track = mine[n];
      const std::uint32_t total = track.pregap + track.length;
      tail = Concat({tail, DiscJugglerLeadingBlock()});
      AppendLittleEndian(tail, 2 + track.entries.size(), 2);
      AppendLittleEndian(tail, track.pregap, 4);
      // Entries are distances from INDEX 01, but the format stores how long each index lasts.
      // Entries 100 and 250 in a track of 1000 sectors give 100, 150 and 750, which add up to the
      // length again. They must ascend and stay within the length, or the unsigned subtraction
      // wraps.
      std::uint32_t indexStart = 0;
      for (std::uint32_t entry : track.entries) {
        AppendLittleEndian(tail, entry - indexStart, 4);
        indexStart = entry;
      }
      AppendLittleEndian(tail, track.length - indexStart, 4);
      AppendLittleEndian(tail, 0, 4);
      tail.resize(tail.size() + 2, 0x00);
      // The track number `n` restarts at 0 in each session, and the last word is the length with
      // the pregap.
      for (std::uint64_t word : {std::uint64_t{track.mode}, std::uint64_t{0}, static_cast<std::uint64_t>(s),
                                 static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(track.start), std::uint64_t{total}})
        AppendLittleEndian(tail, word, 4);
      tail.resize(tail.size() + 16, 0x00);
      AppendLittleEndian(tail, track.readMode, 4);
      AppendLittleEndian(tail, track.mode ? 4 : 0, 4);
      tail.push_back(0x00);
      AppendLittleEndian(tail, total, 4);
      tail.resize(tail.size() + 20, 0x00);
      // Later versions have 5 + 4 + 78 = 87 more bytes per track; a reader that took the wrong
      // version would lose its place at the next track.
      if (later) {
        tail.resize(tail.size() + 5, 0x00);
        AppendLittleEndian(tail, 0xFFFFFFFF, 4);
        tail.resize(tail.size() + 78, 0x00);
      }
    }
    for (std::uint64_t word : {std::uint64_t{2}, std::uint64_t{0}, static_cast<std::uint64_t>(mine.front().start)})
      AppendLittleEndian(tail, word, 4);
    if (later) tail.push_back(0x00);
  }
  // A zero track count stands where another session would begin.
  AppendLittleEndian(tail, 0, 2);
  if (later) tail = Concat({tail, DiscJugglerLeadingBlock()});
  AppendLittleEndian(tail, 360000, 4);
  tail.insert(tail.end(), {8, 'T', 'E', 'S', 'T', 'D', 'I', 'S', 'C'});
  if (later) tail.push_back(0x00);
  AppendLittleEndian(tail, 1, 4);
  AppendLittleEndian(tail, 1, 4);
  tail.resize(tail.size() + 13 + 4 + 4 + 8, 0x00);
  AppendLittleEndian(tail, version == DiscJugglerVersion::V2 ? 0x80000004 : version == DiscJugglerVersion::V3 ? 0x80000005 : 0x80000006, 4);
  // The last word leads a reader to the tail. V35 stores the tail's own size, to be counted back
  // from the end of the file; the 4 is this word, not yet appended. The other versions store the
  // offset of the tail, which equals the size of the data before it.
  AppendLittleEndian(tail, version == DiscJugglerVersion::V35 ? tail.size() + 4 : dataSize, 4);
  return tail;
}

// Lays the disc out as one session of mode 2 tracks. `readMode` sets the bytes per sector: 2336
// for 1 (sync and header dropped), 2368 for 3, 2448 for 4 and 2352 otherwise. `bin` must reach the
// end of the last track.
Bytes DiscJugglerImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, std::uint32_t readMode) {
  const std::size_t skipped = readMode == 1 ? 16 : 0;
  const std::size_t subchannel = readMode == 3 ? 16 : readMode == 4 ? 96 : 0;
  // The first pregap is stored as 150 zeroed sectors of the same size as the rest, to match the
  // 150 declared for the first track below.
  Bytes data(150 * (RawSectorBytes - skipped + subchannel), 0x00);
  for (std::size_t at = 0; at < static_cast<std::size_t>(tracks.back().end) * RawSectorBytes; at += RawSectorBytes) {
    data.insert(data.end(), bin.begin() + static_cast<std::ptrdiff_t>(at + skipped),
                bin.begin() + static_cast<std::ptrdiff_t>(at + RawSectorBytes));
    AppendSubchannel(data, at, subchannel);
  }
  std::vector<DiscJugglerTrack> entries;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& track = tracks[i];
    const auto pregap = static_cast<std::uint32_t>(i == 0 ? 150 : track.index1 - track.index0);
    std::vector<std::uint32_t> indexes;
    // DiscTrack gives indexes as disc sectors, while the tail wants them relative to INDEX 01:
    // sector 1200 in a track starting at 1000 becomes 200.
    for (int entry : track.entries) indexes.push_back(static_cast<std::uint32_t>(entry - track.index1));
    entries.push_back({0, track.index1, pregap, static_cast<std::uint32_t>(track.end - track.index1), 2, readMode, indexes});
  }
  return Concat({data, DiscJugglerTail(entries, data.size())});
}
