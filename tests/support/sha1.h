// SHA-1 (FIPS 180-4), for the checksums a test writes into CHD images.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Named apart from the program's own SHA-1 (class Sha1), so that a test may
// include both.
using Sha1Bytes = std::array<std::uint8_t, 20>;

Sha1Bytes Sha1Of(std::span<const std::uint8_t> bytes);
