// Percentages of the console display and the progress line of the copier.
#pragma once

#include <cstdint>
#include <ctime>

inline constexpr std::uint64_t Mebibyte = 1048576;

// The divisor of every percentage: whole MiB of the end offset, at least 1.
std::uint64_t WholeMebibytes(std::uint64_t end);

// Share of `position` in whole MiB, as an integer percentage of `endMebibytes`.
std::uint32_t PercentOf(std::uint64_t position, std::uint64_t endMebibytes);

// "\xFE %d%% [%02d:%02d:%02d] \r", rewritten only when the percentage
// changes, with an estimate of the time remaining that is renewed once the
// percentage has moved on by 2 or more.
class ProgressLine {
 public:
  explicit ProgressLine(std::uint64_t end) : endMebibytes_(WholeMebibytes(end)) {}
  void Start() { startTime_ = std::time(nullptr); }
  void Step(std::uint64_t position);

 private:
  std::uint64_t endMebibytes_;
  std::time_t startTime_ = 0;
  std::int64_t lastShown_ = -127;
  std::int64_t lastEstimate_ = 0;
  int hours_ = 0, minutes_ = 0, seconds_ = 0;
};
