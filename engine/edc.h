// The 32-bit error detection code of CD-ROM sectors (ECMA-130).
#pragma once

#include <cstddef>
#include <cstdint>

// EDC over `length` bytes; a Form 2 sector's EDC covers its bytes 16 to 2347
// and is stored least significant byte first.
std::uint32_t ComputeEdc(const std::uint8_t* data, std::size_t length);
