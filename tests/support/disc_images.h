// Nero and CloneCD images built by the tests, from chunk bodies up to whole
// images of a disc held in a BIN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixtures.h"

void AppendBigEndian(Bytes& bytes, std::uint64_t value, int width);

// A chunk: its id, the 32-bit length of `body`, the body.
Bytes NeroChunk(std::string_view id, const Bytes& body);

enum class NeroFooter { V1, V2 };  // NERO with a 32-bit offset, NER5 with a 64-bit one

// The sector data, the chunks, and the footer pointing at the chunks.
Bytes NeroImage(const Bytes& data, const Bytes& chunks, NeroFooter footer);

// A cue point: track and index as the image stores them (BCD, AA for the
// lead-out) and the sector number from the program area's start.
struct NeroCuePoint {
  std::uint8_t track, index;
  std::int32_t sector;
};
// CUEX: signed sector numbers; CUES: BCD times from MSF 00:00:00.
Bytes CuexBody(const std::vector<NeroCuePoint>& points);
Bytes CuesBody(const std::vector<NeroCuePoint>& points);

struct NeroDaoTrack {
  std::uint16_t sectorSize;
  std::uint8_t mode;
  std::uint64_t index0, index1, end;  // offsets in the file
};
// DAOX (64-bit offsets) or DAOI (32-bit) for the tracks first, first + 1, ...
// of a disc of `discType` (0x20 a Video CD, 0x00 an audio disc).
Bytes DaoBody(int first, const std::vector<NeroDaoTrack>& tracks, int width, std::uint8_t discType = 0x20);

struct NeroTaoTrack {
  std::uint64_t offset, length;
  std::uint32_t mode, start;
};
// ETNF (32-bit offsets) or ETN2 (64-bit).
Bytes TaoBody(const std::vector<NeroTaoTrack>& tracks, int width);

// A track of a disc whose BIN holds its sectors from sector 0: index 0,
// index 1 and the end (the next track's index 0, or the lead-out), in
// sectors, and its entry points (index 02, 03 ...) where it has some.
struct DiscTrack {
  int index0, index1, end;
  std::vector<int> entries = {};
};

// The disc-at-once image of the disc: 150 empty sectors before sector 0, then
// the BIN's 2352-byte sectors; v2 (CUEX, DAOX, NER5) or v1 (CUES, DAOI, NERO).
// Each entry point is a cue point of its index.
Bytes NeroDaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, NeroFooter footer);

// The track-at-once image (ETNF, NERO): each track from index 1 to its end,
// every sector without its 16 bytes of sync and header (2336 bytes, mode 3).
Bytes NeroTaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks);

// The .ccd text of the disc (CR LF lines, one session, a [TRACK n] section
// with INDEX 0 where the track has a pregap, INDEX 2= ... for its entry
// points).
std::string CloneCdTextOf(const std::vector<DiscTrack>& tracks);

void AppendLittleEndian(Bytes& bytes, std::uint64_t value, int width);

// An Alcohol track: its number, index-1 sector, byte offset in the data
// file, pregap and length in sectors, bytes per sector (2448: 96 of them
// subchannel data).
struct AlcoholTrack {
  int point, start;
  std::uint64_t offset;
  std::uint32_t pregap, length;
  std::uint16_t stride;
};
struct AlcoholSession {
  int first, end;  // sectors; end is the session's lead-out
  std::vector<AlcoholTrack> tracks;
};

// The descriptor (.mds, version 1.4) of the sessions, each with its A0, A1
// and A2 entries, naming the data file `name` ("*.mdf": the descriptor's
// own name with .mdf) in 8-bit text or, when `wide`, in UTF-16.
Bytes AlcoholDescriptor(const std::vector<AlcoholSession>& sessions, const std::string& name = "*.mdf",
                        bool wide = false);

// The one session of the disc whose BIN is the data file, in sectors of
// `stride` bytes: every track from its index 1, each pregap after the first
// stored before it.
AlcoholSession AlcoholSessionOf(const std::vector<DiscTrack>& tracks, std::uint16_t stride);

// The BIN with 96 bytes of subchannel data behind each sector, none of them
// zero.
Bytes WithSubchannel(const Bytes& bin);

// A DiscJuggler track: its session (from 0), index-1 sector, pregap and
// length (after the pregap) in sectors, track mode (0 audio, 1, 2) and read
// mode (0 to 4), and where its index 2, 3 ... begin, in sectors after index 1.
struct DiscJugglerTrack {
  int session, start;
  std::uint32_t pregap, length, mode, readMode;
  std::vector<std::uint32_t> entries = {};
};
enum class DiscJugglerVersion { V2, V3, V35 };

// What follows the sector data of `dataSize` bytes: the descriptor, the
// version word and the descriptor's place.
Bytes DiscJugglerTail(const std::vector<DiscJugglerTrack>& tracks, std::uint64_t dataSize,
                      DiscJugglerVersion version = DiscJugglerVersion::V35);

// The image of the disc in the BIN (entry points as indexes 2, 3 ...), its
// sectors stored as `readMode` says:
// 1 without their sync and header (2336 bytes), 2 raw, 3 raw and 16 bytes of
// Q subchannel, 4 raw and 96 of P-W. 150 empty sectors (the first pregap),
// the BIN's sectors, the version 3.5 descriptor.
Bytes DiscJugglerImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, std::uint32_t readMode);
