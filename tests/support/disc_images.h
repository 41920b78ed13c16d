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
// index 1 and the end (the next track's index 0, or the lead-out), in sectors.
struct DiscTrack {
  int index0, index1, end;
};

// The disc-at-once image of the disc: 150 empty sectors before sector 0, then
// the BIN's 2352-byte sectors; v2 (CUEX, DAOX, NER5) or v1 (CUES, DAOI, NERO).
Bytes NeroDaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks, NeroFooter footer);

// The track-at-once image (ETNF, NERO): each track from index 1 to its end,
// every sector without its 16 bytes of sync and header (2336 bytes, mode 3).
Bytes NeroTaoImageOf(const Bytes& bin, const std::vector<DiscTrack>& tracks);

// The .ccd text of the disc (CR LF lines, one session, a [TRACK n] section
// with INDEX 0 where the track has a pregap).
std::string CloneCdTextOf(const std::vector<DiscTrack>& tracks);
