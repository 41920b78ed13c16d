// What the Nero and CloneCD readers share: refusing a layout with a message
// that names the file and what is wrong, and rows made from disc addresses.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/format_check.h"

// The last sector a disc can hold, MSF 99:59:74, as a sector number from the
// program area's start. Any address beyond it marks a broken layout.
inline constexpr std::int64_t LastDiscSector = 449849;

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

// Appends a row of the disc's only image file: `sectorSize`-byte sectors
// from byte `start` up to `end`, its time the disc address `sector`. More
// rows than the track table holds are refused.
void AppendImageRow(const LayoutRefusal& refuse, std::int64_t sector, std::int32_t sectorSize, std::int64_t start,
                    std::int64_t end);
