// What the CHD reader's tests share: a CHD opened with its refusal caught,
// every hunk decoded, and the BIN a CHD's tracks make. The CHDs they write
// come from tests/support/chd_writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disc/chd/container.h"
#include "tests/support/chd_samples.h"
#include "tests/support/fixtures.h"

// The message and status when opening `path` ends the run; nothing when it
// opens.
struct ChdRefusal {
  int status = 0;
  std::string message;
};
std::optional<ChdRefusal> RefusalOfChd(const std::string& path);

// Decodes every hunk in order and checks the raw SHA-1: "" or the first
// problem.
std::string DecodeEveryHunk(const ChdFile& chd);

// The logical data, every hunk decoded, up to the logical size.
Bytes LogicalData(const ChdFile& chd);

// What a BIN of the disc holds: each track's FRAMES frames of its data size,
// audio samples turned little-endian.
Bytes BinOfTracks(const ChdFile& chd);
