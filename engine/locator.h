// Finding the MPEG stream in an input by its content.
#pragma once

#include <cstdint>

#include "engine/sector_formats.h"

inline constexpr std::uint32_t SearchWindow = 5000;
inline constexpr std::uint32_t SearchStep = 4995;  // windows overlap by 5 bytes
// A pattern counts only with a whole raw sector between it and the limit.
inline constexpr std::uint32_t SectorReserve = 2352;

// Index in `window` of the first byte of the first match of `pattern`, or -1.
// Right-to-left comparison with a bad-character shift; reads nothing past
// the window, so a match cut by the window's end is not reported.
std::int32_t FindPattern(const std::uint8_t* window, const std::uint8_t* pattern,
                         std::int32_t windowLength, std::int32_t patternLength);

// Walks InputStream from InputPosition (where the stream must stand) in
// overlapping windows read into TransferBuffer. On a match InputPosition
// names its first byte, and the result is true when a sector's worth of
// input lies between it and `limit`. Shows "\xFE %d%%\r" when asked.
bool LocateMpegStart(const Pattern4& pattern, std::uint64_t limit, bool showPercent);
