// The Multi-Media Commands a CD drive answers, as bytes: the command blocks
// the disc reader sends, and the sense data, table of contents and Q
// sub-channel it gets back. No command is sent here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t RawSectorBytes = 2352;
inline constexpr std::uint32_t FormattedQBytes = 16;

// Sector number (LBA, from the program area's start) of an M:S:F address.
std::int64_t SectorOfMsf(int minutes, int seconds, int frames);

struct CommandBlock {
  std::array<std::uint8_t, 12> bytes{};
  std::size_t length = 0;
  std::span<const std::uint8_t> Span() const { return {bytes.data(), length}; }
};

CommandBlock TestUnitReadyCommand();
CommandBlock InquiryCommand(std::uint8_t allocation);
// READ TOC/PMA/ATIP: format 0 (TOC, LBA addresses) or 2 (full TOC, MSF).
CommandBlock ReadTocCommand(std::uint8_t format, std::uint16_t allocation);
// READ CD of `count` whole 2352-byte sectors of any type from `sector`,
// with the 16 bytes of formatted Q behind each when `withQ`.
CommandBlock ReadCdCommand(std::int64_t sector, std::uint32_t count, bool withQ);
// SET CD SPEED: the read speed in kB/s, 0xFFFF the fastest.
CommandBlock SetCdSpeedCommand(std::uint16_t kilobytesPerSecond);

// The sense key, additional sense code and its qualifier.
struct Sense {
  std::uint8_t key = 0, asc = 0, ascq = 0;
  bool operator==(const Sense&) const = default;
};
// The fixed (70h/71h) or descriptor (72h/73h) format; nothing for other
// bytes or too few of them.
std::optional<Sense> DecodeSense(std::span<const std::uint8_t> bytes);
// "medium error 03/11/00": the key's name and the three codes in hex.
std::string DescribeSense(const Sense& sense);

inline constexpr std::uint8_t NotReadyKey = 0x02;
inline constexpr std::uint8_t IllegalRequestKey = 0x05;
inline constexpr std::uint8_t UnitAttentionKey = 0x06;
inline constexpr std::uint8_t NoMediumCode = 0x3A;
inline constexpr std::uint8_t BecomingReadyCode = 0x04;
inline constexpr std::uint8_t InvalidFieldCode = 0x24;

// The vendor and product of INQUIRY data, blank-padded fields trimmed and
// joined by one blank ("VENDOR PRODUCT"); what the data lacks is left out.
std::string DriveNameOfInquiry(std::span<const std::uint8_t> data);

// A track of the disc as its table of contents gives it.
struct TocTrack {
  int number = 0;
  int session = 1;
  bool data = false;          // CONTROL bit 2
  std::int64_t start = 0;     // its index 1
};
// A session's lead-out, the first sector after its last track.
struct TocSession {
  int number = 1;
  std::int64_t leadOut = 0;
};
struct DiscToc {
  std::vector<TocTrack> tracks;      // in disc order
  std::vector<TocSession> sessions;  // in disc order
};

// The full TOC (format 2) or the TOC (format 0) that READ TOC returned;
// nothing when the bytes cannot be a table of contents of a CD (no track, a
// track out of order or past its session's lead-out, a length beyond the
// bytes).
std::optional<DiscToc> ParseFullToc(std::span<const std::uint8_t> data);
std::optional<DiscToc> ParseToc(std::span<const std::uint8_t> data);

// Where a formatted Q sub-channel places its sector: the track and index,
// and the absolute address as a sector number. Nothing when the Q is no
// position (ADR other than 1) or its numbers are not BCD.
struct QPosition {
  int track = 0;
  int index = 0;
  std::int64_t sector = 0;
};
std::optional<QPosition> ParseQ(std::span<const std::uint8_t> q);

// "02:44.45", the time of `sector` (from 0) as the listing shows it, and
// "12,345" (a number from 0).
std::string DiscTimeOf(std::int64_t sector);
std::string GroupedNumber(std::int64_t number);

// Sorted sectors as disc times, a run of neighbours as its first and last:
// "02:44.45-02:44.47, 10:00.00".
std::string DescribeSectorRanges(std::span<const std::int64_t> sectors);
