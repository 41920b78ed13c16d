// The P and Q parity of a CD-ROM sector (ECMA-130 Annex A): the ECC that
// Mode 1 and Mode 2 Form 1 sectors carry at bytes 0x81C to 0x92F.
#pragma once

#include <cstdint>
#include <span>

// Writes the sync pattern to bytes 0..11 of the raw 2352-byte sector and
// computes its P and Q parity from bytes 12..0x81B. In a Mode 2 sector (mode
// byte 2) the 4 header bytes count as zeros, as the standard says.
void RebuildSyncAndEcc(std::span<std::uint8_t, 2352> sector);
