#include "tests/support/disc_images.h"

#include <cstdio>

namespace {

constexpr std::uint64_t RawSectorBytes = 2352;

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

std::string Formatted(const char* format, long long a, long long b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

void AppendBigEndian(Bytes& bytes, std::uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes NeroChunk(std::string_view id, const Bytes& body) {
  Bytes chunk(id.begin(), id.end());
  AppendBigEndian(chunk, body.size(), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

Bytes NeroImage(const Bytes& data, const Bytes& chunks, NeroFooter footer) {
  Bytes image = Concat({data, chunks});
  const char* id = footer == NeroFooter::V2 ? "NER5" : "NERO";
  image.insert(image.end(), id, id + 4);
  AppendBigEndian(image, data.size(), footer == NeroFooter::V2 ? 8 : 4);
  return image;
}

Bytes CuexBody(const std::vector<NeroCuePoint>& points) {
  Bytes body;
  for (const NeroCuePoint& point : points) {
    body.insert(body.end(), {0x41, point.track, point.index, 0x00});
    AppendBigEndian(body, static_cast<std::uint32_t>(point.sector), 4);
  }
  return body;
}

Bytes CuesBody(const std::vector<NeroCuePoint>& points) {
  Bytes body;
  for (const NeroCuePoint& point : points) {
    const int frames = point.sector + 150;
    body.insert(body.end(), {0x41, point.track, point.index, 0x00, 0x00, Bcd(frames / 4500), Bcd(frames / 75 % 60),
                             Bcd(frames % 75)});
  }
  return body;
}

Bytes DaoBody(int first, const std::vector<NeroDaoTrack>& tracks, int width, std::uint8_t discType) {
  Bytes body;
  const std::size_t length = 22 + tracks.size() * (18 + 3 * static_cast<std::size_t>(width));
  AppendBigEndian(body, length, 4);
  body.resize(body.size() + 14, 0x00);  // MCN and a zero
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

Bytes NeroDaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, NeroFooter footer) {
  const bool v2 = footer == NeroFooter::V2;
  std::vector<NeroCuePoint> points{{0x00, 0x00, -150}};
  std::vector<NeroDaoTrack> entries;
  const auto offset = [](int sector) { return static_cast<std::uint64_t>(sector + 150) * RawSectorBytes; };
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& track = tracks[i];
    const int index0 = i == 0 ? -150 : track.index0;  // the disc's first pregap lies before sector 0
    const std::uint8_t number = Bcd(static_cast<int>(i) + 1);
    points.push_back({number, 0x00, index0});
    points.push_back({number, 0x01, track.index1});
    entries.push_back({2352, 0x06, offset(index0), offset(track.index1), offset(track.end)});
  }
  points.push_back({0xAA, 0x01, tracks.back().end});
  Bytes sectors = Concat({Bytes(150 * RawSectorBytes, 0x00), bin});
  sectors.resize(static_cast<std::size_t>(offset(tracks.back().end)));
  const Bytes chunks = Concat({NeroChunk(v2 ? "CUEX" : "CUES", v2 ? CuexBody(points) : CuesBody(points)),
                               NeroChunk(v2 ? "DAOX" : "DAOI", DaoBody(1, entries, v2 ? 8 : 4)),
                               NeroChunk("SINF", {0, 0, 0, static_cast<std::uint8_t>(tracks.size())}),
                               NeroChunk("MTYP", {0, 0, 0, 1}), NeroChunk("END!", {})});
  return NeroImage(sectors, chunks, footer);
}

Bytes NeroTaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks) {
  Bytes sectors;
  std::vector<NeroTaoTrack> entries;
  for (const DiscTrack& track : tracks) {
    const std::uint64_t offset = sectors.size();
    for (int s = track.index1; s < track.end; ++s) {
      const Bytes sector = Slice(bin, static_cast<std::size_t>(s) * RawSectorBytes + 16, 2336);
      sectors.insert(sectors.end(), sector.begin(), sector.end());
    }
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
  const auto entry = [&text](int number, int point, int plba) {
    text += Formatted("[Entry %lld]\r\nSession=1\r\nPoint=0x%02llx\r\nADR=0x01\r\nControl=0x04\r\nTrackNo=0\r\n", number,
                      point) +
            Formatted("AMin=0\r\nASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=%lld\r\nPSec=%lld\r\n",
                      (plba + 150) / 4500, (plba + 150) / 75 % 60) +
            Formatted("PFrame=%lld\r\nPLBA=%lld\r\n", (plba + 150) % 75, plba);
  };
  entry(0, 0xA0, 6750);
  entry(1, 0xA1, count * 4500 - 150);
  entry(2, 0xA2, tracks.back().end);
  for (int i = 0; i < count; ++i) entry(3 + i, i + 1, tracks[static_cast<std::size_t>(i)].index1);
  for (int i = 0; i < count; ++i) {
    const DiscTrack& track = tracks[static_cast<std::size_t>(i)];
    text += Formatted("[TRACK %lld]\r\nMODE=2\r\n", i + 1);
    if (track.index0 < track.index1) text += Formatted("INDEX 0=%lld\r\n", track.index0);
    text += Formatted("INDEX 1=%lld\r\n", track.index1);
  }
  return text;
}
