/*
 * Turns byte positions into percentages by whole MiB and extrapolates the time left from the pace
 * so far.
 */
#include "engine/progress.h"

#include "base/console.h"

std::uint64_t WholeMebibytes(std::uint64_t end) {
  std::uint64_t whole = end / Mebibyte;
  return whole == 0 ? 1 : whole;
}

std::uint32_t PercentOf(std::uint64_t position, std::uint64_t endMebibytes) {
  return static_cast<std::uint32_t>((position / Mebibyte) * 100 / endMebibytes);
}

void ProgressLine::Step(std::uint64_t position) {
  std::int64_t percent = PercentOf(position, endMebibytes_);
  if (percent == lastShown_) return;
  // lastEstimate_ starts at 0, so percent is at least 2 here and can divide below.
  if (percent - lastEstimate_ > 1) {
    double elapsed = static_cast<double>(std::time(nullptr) - startTime_);
    // At 25% after 60 s: 75 * 60 / 25 = 180 s, shown as 00:03:00.
    double remaining = (100 - percent) * elapsed / static_cast<double>(percent);
    hours_ = static_cast<int>(remaining / 3600);
    minutes_ = static_cast<int>((remaining - 3600.0 * hours_) / 60);
    seconds_ = static_cast<int>(remaining - 3600.0 * hours_ - 60.0 * minutes_);
    lastEstimate_ = percent;
  }
  lastShown_ = percent;
  Print("\xFE %d%% [%02d:%02d:%02d] \r", static_cast<int>(percent), hours_, minutes_, seconds_);
}
