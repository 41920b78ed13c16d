// Finding the MPEG stream in an input by its content.
#pragma once

#include <cstdint>

#include "engine/sector_formats.h"

// The search is defined by a walk over overlapping windows: windows of
// SearchWindow bytes from InputPosition on, SearchStep bytes apart, as long
// as a whole window fits below the limit. Its results (the match, the
// percentages, where the input stands afterwards) are those of that walk,
// however the bytes are actually searched.
inline constexpr std::uint32_t SearchWindow = 5000;
inline constexpr std::uint32_t SearchStep = 4995;  // windows overlap by 5 bytes
// A pattern counts only with a whole raw sector between it and the limit.
inline constexpr std::uint32_t SectorReserve = 2352;

// Searches the input (InputSource) from InputPosition for `pattern`, whose
// last byte occurs nowhere else in it (true of the pack start and end codes). On a
// match InputPosition names its first byte, and the result is true when a
// sector's worth of input lies between it and `limit`. Without one,
// InputPosition names the start of the first window not searched. Either
// way InputStream stands at the start of the window after the last one
// searched, and TransferBuffer begins with the bytes of that last window.
// Shows "\xFE %d%%\r" for each window searched when asked, at most once per
// value.
bool LocateMpegStart(const Pattern4& pattern, std::uint64_t limit, bool showPercent);
