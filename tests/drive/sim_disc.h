// The disc in the simulated drive: a CUE sheet and its BINs laid out as a
// drive sees them, with the TOC and the Q sub-channel a pressed disc of that
// layout carries. Kept apart from the interposed system calls so that its
// sharp edges (addresses, BCD, CRC) can be tested in-process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simdrive {

inline constexpr int RawSector = 2352;
// MSF 00:00:00 is sector -150: the first track's INDEX 01 is at 00:02:00.
inline constexpr int LeadInOffset = 150;
inline constexpr int FramesPerSecond = 75;
inline constexpr int QBytes = 16;
// Between one session's last sector and the next session's first: a first
// session's lead-out (1:30) and the next session's lead-in (1:00).
inline constexpr int SessionGap = 6750 + 4500;

struct Msf {
  int minute, second, frame;
};
// The absolute time of sector `lba` (lba + 150 frames).
Msf MsfOfLba(int lba);
int LbaOfMsf(int minute, int second, int frame);
// A duration of `frames` frames as M/S/F.
Msf MsfOfFrames(int frames);
std::uint8_t Bcd(int value);

enum class TrackMode { Audio, Mode1, Mode2 };

struct TrackIndex {
  int number;  // 0 the pregap, 1 the start, 2.. entry points
  int lba;
};

struct Track {
  int number = 0;
  int session = 1;
  TrackMode mode = TrackMode::Mode2;
  std::uint8_t flags = 0;             // CONTROL bits from FLAGS: 1 PRE, 2 DCP, 8 4CH
  std::vector<TrackIndex> indexes;    // ascending; INDEX 00 first when there is one
  int end = 0;                        // the first sector past the track

  int Start() const;                  // INDEX 01
  int First() const { return indexes.front().lba; }
  // The Q and TOC CONTROL nibble: 4 for data, with the sheet's flags.
  std::uint8_t Control() const;
  // The index in force at `lba` (which lies in the track).
  int IndexAt(int lba) const;
};

struct Session {
  int number;
  int firstTrack, lastTrack;  // positions in Disc::Tracks()
  int leadOut;                // its lead-out's first sector
};

// Where a run of disc sectors comes from.
struct Extent {
  enum class Kind { Stored, Synthesized, Gap } kind;
  int firstLba, count;
  int file = -1;            // Stored: the BIN and the sector in it
  std::int64_t fileSector = 0;
  int track = -1;           // Synthesized: the track whose PREGAP it is
};

class Disc {
 public:
  // Reads the sheet (FILE, TRACK, INDEX, PREGAP, FLAGS, REM SESSION lines;
  // 2352-byte tracks only); throws std::runtime_error naming the line.
  static Disc FromCue(const std::string& cuePath);
  Disc(const Disc&) = delete;
  Disc(Disc&&) noexcept;
  ~Disc();

  const std::vector<Track>& Tracks() const { return tracks_; }
  const std::vector<Session>& Sessions() const { return sessions_; }
  const std::vector<Extent>& Extents() const { return extents_; }
  int LeadOut() const { return sessions_.back().leadOut; }
  bool IsXa() const;  // any Mode 2 track: CD-ROM XA disc type

  // The track holding `lba`, or null in a lead-in, lead-out or between sessions.
  const Track* TrackAt(int lba) const;
  // The 2352 bytes of each of up to `count` sectors from `lba` on, as far as
  // they come from one place (a BIN, a pregap no BIN holds); how many. None
  // where no track holds `lba` or its BIN cannot be read.
  int ReadRaw(int lba, int count, std::uint8_t* out) const;
  // The 16 bytes of formatted Q of sector `lba`, a track's or a lead-out's
  // (track AAh, index 01), zeros elsewhere: CONTROL/ADR, track, index,
  // relative M/S/F, zero, absolute M/S/F (all BCD), CRC (big-endian,
  // inverted, as recorded), four zero bytes.
  void FormattedQ(int lba, std::uint8_t* out) const;

 private:
  Disc() = default;
  const Session* LeadOutAt(int lba) const;
  void SynthesizePregap(const Track& track, int lba, std::uint8_t* out) const;

  std::vector<int> files_;  // open BINs
  std::vector<Track> tracks_;
  std::vector<Session> sessions_;
  std::vector<Extent> extents_;
};

// CRC-16 of the Q sub-channel (x^16 + x^12 + x^5 + 1, start 0), before the
// inversion with which it is recorded.
std::uint16_t QCrc(const std::uint8_t* bytes, int count);

// The READ TOC/PMA/ATIP answer of format 0 (from track `start`), 1 or 2 (from
// session `start`), before the allocation length cuts it; empty for a track or
// session the disc lacks (the drive then answers 5/24/00).
std::vector<std::uint8_t> TocAnswer(const Disc& disc, int format, bool msf, int start);

}  // namespace simdrive
