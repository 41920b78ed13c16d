#include "engine/locator.h"

#include "base/console.h"
#include "base/run_settings.h"
#include "engine/progress.h"

std::int32_t FindPattern(const std::uint8_t* window, const std::uint8_t* pattern,
                         std::int32_t windowLength, std::int32_t patternLength) {
  const std::int32_t n = windowLength;
  const std::int32_t m = patternLength;
  if (m < 1 || n < m) return -1;
  std::int32_t a = m - 1;  // window index under the pattern's last byte
  while (a <= n - 1) {
    std::int32_t j = m - 1;
    while (j >= 0 && pattern[j] == window[a - (m - 1) + j]) --j;
    if (j < 0) return a - m + 1;
    const std::uint8_t x = window[a];
    std::int32_t k = j - 1;
    while (k >= 0 && pattern[k] != x) --k;
    a += (k >= 0) ? j - k : j + 1;
  }
  return -1;
}

bool LocateMpegStart(const Pattern4& pattern, std::uint64_t limit, bool showPercent) {
  const std::uint64_t divisor = WholeMebibytes(limit);
  std::uint64_t& position = RunSettings.InputPosition;
  if (position + SearchWindow > limit) return false;
  std::int64_t lastShown = -127;
  for (;;) {
    const std::size_t got = InputStream.Read(TransferBuffer, SearchWindow);
    position += SearchStep;
    if (showPercent) {
      std::int64_t percent = PercentOf(position, divisor);
      if (percent != lastShown) {
        Print("\xFE %d%%\r", static_cast<int>(percent));
        lastShown = percent;
      }
    }
    InputStream.Seek(position);
    // Only the bytes that arrived are searched: a file shorter than the
    // limit ends the search instead of matching stale buffer contents.
    const std::int32_t found = FindPattern(TransferBuffer, pattern.data(), static_cast<std::int32_t>(got),
                                           static_cast<std::int32_t>(pattern.size()));
    if (found >= 0) {
      position = position - SearchStep + static_cast<std::uint64_t>(found);
      return position + SectorReserve <= limit;
    }
    if (got < SearchWindow) return false;
    if (position + SearchWindow > limit) return false;
  }
}
