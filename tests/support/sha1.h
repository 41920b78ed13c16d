// SHA-1 (FIPS 180-4), for the checksums a test writes into CHD images.
#pragma once

#include <array>
#include <cstdint>
#include <span>

using Sha1 = std::array<std::uint8_t, 20>;

Sha1 Sha1Of(std::span<const std::uint8_t> bytes);
