// What the readers of disc layouts share (Nero, CloneCD, the Video CD data
// track): refusing a layout with a message that names the file and what is
// wrong, BCD numbers, and rows made from disc addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/format_check.h"

// The last sector a disc can hold, MSF 99:59:74, as a sector number from the
// program area's start. Any address beyond it marks a broken layout.
inline constexpr std::int64_t LastDiscSector = 449849;

// A byte of two BCD digits, 00 to 99; nothing when a digit is above 9.
std::optional<int> FromBcd(std::uint8_t byte);

class LayoutRefusal {
 public:
  LayoutRefusal(const char* format, std::string file) : format_(format), file_(std::move(file)) {}
  const std::string& File() const { return file_; }

  // Ends the run with "Error in <format>!  <file>: <problem>.", status 1.
  [[noreturn]] void operator()(const char* problem, ...) const CHECKS_PRINTF_FORMAT(2, 3);

 private:
  const char* format_;
  std::string file_;
};

// Appends a row of the disc's only image file: index `index` of track
// `track`, `sectorSize`-byte sectors from byte `start` up to `end`, its time
// the disc address `sector`. More rows than the track table holds are
// refused.
void AppendImageRow(const LayoutRefusal& refuse, int track, int index, std::int64_t sector, std::int32_t sectorSize,
                    std::int64_t start, std::int64_t end);
