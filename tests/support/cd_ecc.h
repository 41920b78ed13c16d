// The P and Q parity of a raw CD-ROM sector (Mode 1, Mode 2 Form 1), so that
// a test writing a CHD can tell which sectors carry a sound one.
#pragma once

#include <cstdint>
#include <span>

// True when the 2352-byte `sector` begins with the sync pattern and its
// bytes 0x81C..0x92F are the parity of the rest.
bool HasSoundEcc(std::span<const std::uint8_t> sector);
