// The corrections of -nobumper and -fix, run by the copier at fixed points.
#pragma once

#include <array>
#include <cstdint>

#include "engine/block_read.h"
#include "engine/sector_formats.h"

// ISO 11172 end code, which closes an MPEG-1 system stream.
inline constexpr Pattern4 StreamEndCode{0x00, 0x00, 0x01, 0xB9};
// The bumper pre-scan looks no further than this offset (15 MiB).
inline constexpr std::uint64_t BumperScanLimit = 15728640;
inline constexpr std::uint32_t InitialSequenceFillerSize = 4 * 2324;

// Four packs of padding, two end codes and 40 zero bytes: the start a Video
// CD player expects in front of a stream that lacks one.
extern const std::array<std::uint8_t, InitialSequenceFillerSize> InitialSequenceFiller;

// Moves InputPosition just past the last end code within reach of the start
// of the input, so that the copy skips a CD-i bumper. Leaves InputStream at
// InputPosition.
void RunBumperPreScan();

// Examines the first block of a copy and tells whether the filler must go in
// front of it. Once it was needed in a run, it is needed for every later copy.
bool FirstBlockNeedsFiller(const Block& block);

// The pack test: byte 2 of the block is 01, byte 3 BA or byte 4 21. A block
// too short to hold byte 4 fails.
bool PassesPackTest(const Block& block);

// Counts a block that failed the pack test and reads the block at the next
// pack start code in its place, searching from InputPosition up to `end`
// less one sector. An empty block when there is none. The search uses
// TransferBuffer: every block taken before is invalid afterwards.
Block ReplaceBrokenBlock(std::uint64_t end);
