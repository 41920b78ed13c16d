/*
 * Builds the command blocks that CdDrive sends and turns the drive's raw replies into sense data,
 * track lists, Q positions and text. Nothing here talks to a drive or keeps state between calls.
 * Minute, second and frame addresses are converted to sector numbers on the way in, so callers
 * compare positions in one unit. Both table of contents parsers finish with the same order check
 * and return nothing for a layout that fails it, which lets ReadTableOfContents go on from the
 * full form to the plain one.
 */
#include "disc/drive/mmc.h"

#include <algorithm>
#include <cstdio>

#include "disc/model/image_layout.h"

namespace {

constexpr std::int64_t FramesPerSecond = 75;
// Disc addresses run two seconds ahead of sector numbers: 00:02:00 is sector 0, and 2 x 75 = 150.
constexpr std::int64_t AddressOfSectorZero = 150;
constexpr std::size_t TocHeaderBytes = 4;
constexpr std::size_t TocEntryBytes = 8;
constexpr std::size_t FullTocEntryBytes = 11;
constexpr std::uint8_t LeadOutTrack = 0xAA;
constexpr std::uint8_t LeadOutPoint = 0xA2;
constexpr int LastTrackNumber = 99;

// Does no bounds check: the caller must know that `at + 1` lies inside `bytes`.
std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Fills from the last byte backwards, so bits that do not fit in `width` bytes are dropped from
// the top.
void PutBigEndian(std::uint8_t* out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<std::uint8_t>(value);
}

// The descriptors after the header, as far as the data's own length and the
// bytes that arrived both reach; nothing when the length is not whole
// descriptors.
std::optional<std::span<const std::uint8_t>> TocEntries(std::span<const std::uint8_t> data, std::size_t entryBytes) {
  if (data.size() < TocHeaderBytes) return std::nullopt;
  const std::size_t length = BigEndian16(data, 0);  // counts from byte 2
  // Three full descriptors give a length of 2 + 3 x 11 = 35 in a reply of 37 bytes. A reply cut
  // short is refused, while bytes beyond the stated length are ignored.
  if (length < 2 || (length - 2) % entryBytes != 0 || length + 2 > data.size()) return std::nullopt;
  return data.subspan(TocHeaderBytes, length - 2);
}

// Takes the byte as the TOC holds it, ADR in the high four bits and control in the low four;
// control bit 2 marks a data track.
bool IsDataControl(std::uint8_t adrControl) { return (adrControl & 0x04) != 0; }

// Tracks ascending in number and address, each session's tracks before its
// lead-out and after the lead-out of the one before.
bool IsOrdered(const DiscToc& toc) {
  if (toc.tracks.empty() || toc.sessions.empty()) return false;
  // The first track may start before sector 0, as far back as address 00:00:00, which is sector
  // -150.
  std::int64_t sessionStart = -AddressOfSectorZero;
  for (const TocSession& session : toc.sessions) {
    bool any = false;
    for (const TocTrack& track : toc.tracks) {
      if (track.session != session.number) continue;
      if (track.start < sessionStart || track.start >= session.leadOut) return false;
      any = true;
    }
    if (!any) return false;
    sessionStart = session.leadOut;
  }
  // Only neighbours are compared, so the list must already be in order. Equal numbers or equal
  // starts fail too, which keeps out a track listed twice.
  for (std::size_t t = 1; t < toc.tracks.size(); ++t)
    if (toc.tracks[t].number <= toc.tracks[t - 1].number || toc.tracks[t].start <= toc.tracks[t - 1].start)
      return false;
  return true;
}

std::optional<DiscToc> Ordered(DiscToc toc) {
  if (!IsOrdered(toc)) return std::nullopt;
  return toc;
}

// For the Q sub-channel, whose times are BCD; the full TOC's are plain binary and go straight to
// SectorOfMsf. A second above 59 or a frame above 74 gives nothing, not a wrong sector.
std::optional<std::int64_t> SectorOfBcdMsf(std::span<const std::uint8_t> msf) {
  const std::optional<int> m = FromBcd(msf[0]), s = FromBcd(msf[1]), f = FromBcd(msf[2]);
  if (!m || !s || !f || *s > 59 || *f >= FramesPerSecond) return std::nullopt;
  return SectorOfMsf(*m, *s, *f);
}

}  // namespace

// 02:46:45 gives (2 x 60 + 46) x 75 + 45 - 150 = 12,345. Times below 00:02:00 give negative
// sectors.
std::int64_t SectorOfMsf(int minutes, int seconds, int frames) {
  return (std::int64_t{minutes} * 60 + seconds) * FramesPerSecond + frames - AddressOfSectorZero;
}

CommandBlock TestUnitReadyCommand() { return {{0x00}, 6}; }

CommandBlock InquiryCommand(std::uint8_t allocation) {
  CommandBlock block{{0x12}, 6};
  block.bytes[4] = allocation;
  return block;
}

CommandBlock ReadTocCommand(std::uint8_t format, std::uint16_t allocation) {
  CommandBlock block{{0x43}, 10};
  // The full TOC is always in M:S:F; the TOC in sector numbers.
  block.bytes[1] = format == 2 ? 0x02 : 0x00;
  block.bytes[2] = format & 0x0F;
  block.bytes[6] = format == 2 ? 1 : 0;  // from the first session, or the first track
  PutBigEndian(&block.bytes[7], allocation, 2);
  return block;
}

CommandBlock ReadCdCommand(std::int64_t sector, std::uint32_t count, bool withQ) {
  CommandBlock block{{0xBE}, 12};
  block.bytes[1] = 0x00;  // any sector type
  // The cast keeps a negative sector as its 32-bit two's complement: -150 is sent as FF FF FF 6A.
  PutBigEndian(&block.bytes[2], static_cast<std::uint32_t>(sector), 4);
  PutBigEndian(&block.bytes[6], count, 3);
  block.bytes[9] = 0xF8;  // sync, headers, user data, EDC and ECC: the whole sector
  block.bytes[10] = withQ ? 0x02 : 0x00;
  return block;
}

CommandBlock SetCdSpeedCommand(std::uint16_t kilobytesPerSecond) {
  CommandBlock block{{0xBB}, 12};
  PutBigEndian(&block.bytes[2], kilobytesPerSecond, 2);
  PutBigEndian(&block.bytes[4], 0xFFFF, 2);  // write speed: as it is
  return block;
}

// Sense data comes in two layouts, fixed (70, 71) and descriptor (72, 73), with the key and codes
// at different offsets. The top bit of the first byte is no part of the code, so it is masked off.
// Anything too short or of another layout gives nothing, which Send then counts as no answer.
std::optional<Sense> DecodeSense(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::uint8_t code = bytes[0] & 0x7F;
  if ((code == 0x70 || code == 0x71) && bytes.size() >= 14)
    return Sense{static_cast<std::uint8_t>(bytes[2] & 0x0F), bytes[12], bytes[13]};
  if ((code == 0x72 || code == 0x73) && bytes.size() >= 4)
    return Sense{static_cast<std::uint8_t>(bytes[1] & 0x0F), bytes[2], bytes[3]};
  return std::nullopt;
}

std::string DescribeSense(const Sense& sense) {
  static const char* const Keys[16] = {"no sense",        "recovered error", "not ready",      "medium error",
                                       "hardware error",  "illegal request", "unit attention", "data protect",
                                       "blank check",     "vendor error",    "copy aborted",   "aborted command",
                                       "sense key 0C",    "volume overflow", "miscompare",     "sense key 0F"};
  char codes[16];
  std::snprintf(codes, sizeof codes, " %02X/%02X/%02X", sense.key, sense.asc, sense.ascq);
  return Keys[sense.key & 0x0F] + std::string(codes);
}

// Unprintable bytes become spaces and both ends are trimmed, so a reply left all zero gives an
// empty name. Fields past the end of a short reply come out shorter or empty.
std::string DriveNameOfInquiry(std::span<const std::uint8_t> data) {
  const auto field = [&data](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < std::min(to, data.size()); ++i)
      text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : ' ';
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
  };
  const std::string vendor = field(8, 16), product = field(16, 32);
  return vendor.empty() || product.empty() ? vendor + product : vendor + " " + product;
}

std::optional<DiscToc> ParseFullToc(std::span<const std::uint8_t> data) {
  const std::optional<std::span<const std::uint8_t>> entries = TocEntries(data, FullTocEntryBytes);
  if (!entries) return std::nullopt;
  DiscToc toc;
  for (std::size_t at = 0; at < entries->size(); at += FullTocEntryBytes) {
    const std::span<const std::uint8_t> entry = entries->subspan(at, FullTocEntryBytes);
    const int session = entry[0];
    const std::uint8_t point = entry[3];
    // Mode 1 Q of the lead-in: ADR 1 (a disc with ADR 5 entries has them for
    // its next session's place, which holds no track).
    if ((entry[1] >> 4) != 1) continue;
    // These three bytes are binary, so no BCD decoding happens here.
    const std::int64_t address = SectorOfMsf(entry[8], entry[9], entry[10]);
    if (point >= 1 && point <= LastTrackNumber)
      toc.tracks.push_back({point, session, IsDataControl(entry[1]), address});
    else if (point == LeadOutPoint)
      toc.sessions.push_back({session, address});
  }
  // Descriptors need not arrive in track order, and the order check relies on sorted lists.
  std::sort(toc.tracks.begin(), toc.tracks.end(),
            [](const TocTrack& a, const TocTrack& b) { return a.number < b.number; });
  std::sort(toc.sessions.begin(), toc.sessions.end(),
            [](const TocSession& a, const TocSession& b) { return a.number < b.number; });
  return Ordered(std::move(toc));
}

// This form carries no session numbers, so all tracks go into session 1, which ends at the disc's
// lead-out. Nothing is sorted: descriptors out of order make the result empty.
std::optional<DiscToc> ParseToc(std::span<const std::uint8_t> data) {
  const std::optional<std::span<const std::uint8_t>> entries = TocEntries(data, TocEntryBytes);
  if (!entries) return std::nullopt;
  DiscToc toc;
  for (std::size_t at = 0; at < entries->size(); at += TocEntryBytes) {
    const std::span<const std::uint8_t> entry = entries->subspan(at, TocEntryBytes);
    // The first byte is widened to unsigned before the shift by 24, which could otherwise reach
    // the sign bit of an int; the final cast makes the address signed again.
    const auto address = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry[4]) << 24 | entry[5] << 16 |
                                                   entry[6] << 8 | entry[7]);
    if (entry[2] >= 1 && entry[2] <= LastTrackNumber)
      toc.tracks.push_back({entry[2], 1, IsDataControl(entry[1]), address});
    else if (entry[2] == LeadOutTrack)
      toc.sessions = {{1, address}};
  }
  return Ordered(std::move(toc));
}

std::optional<QPosition> ParseQ(std::span<const std::uint8_t> q) {
  // ADR sits in the low four bits here, the other way round from the TOC descriptors. Only ADR 1
  // carries a position; bytes 7 to 9 hold its absolute time, hence the minimum of ten.
  if (q.size() < 10 || (q[0] & 0x0F) != 1) return std::nullopt;
  const std::optional<int> track = FromBcd(q[1]), index = FromBcd(q[2]);
  const std::optional<std::int64_t> sector = SectorOfBcdMsf(q.subspan(7, 3));
  if (!track || !index || !sector) return std::nullopt;
  return QPosition{*track, *index, *sector};
}

// Counts from sector 0 without the 150 frames of SectorOfMsf: sector 12,345 is 02:44.45, though
// its address on the disc is 02:46:45.
std::string DiscTimeOf(std::int64_t sector) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(sector / (60 * FramesPerSecond)),
                static_cast<long long>(sector / FramesPerSecond % 60),
                static_cast<long long>(sector % FramesPerSecond));
  return text;
}

std::string GroupedNumber(std::int64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right so that earlier insertions do not shift later places: 1234567 becomes
  // 1234,567, then 1,234,567. The signed index goes to zero or below for short numbers, which ends
  // the loop.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// Expects ascending sectors, since only a direct successor extends a range. 150, 151, 152 and 300
// give "00:02.00-00:02.02, 00:04.00"; an empty list gives empty text.
std::string DescribeSectorRanges(std::span<const std::int64_t> sectors) {
  std::string text;
  for (std::size_t first = 0; first < sectors.size();) {
    std::size_t last = first;
    while (last + 1 < sectors.size() && sectors[last + 1] == sectors[last] + 1) ++last;
    if (!text.empty()) text += ", ";
    text += DiscTimeOf(sectors[first]);
    if (last > first) text += "-" + DiscTimeOf(sectors[last]);
    first = last + 1;
  }
  return text;
}
