/*
 * Pins ComputeEdc to one known lead-in checksum and to zero for empty or all-zero input.
 */
#include "engine/edc.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/dat_synthesis.h"

TEST(Edc, LeadInSectorGivesAF2B17D8) {
  // Zero-initialised, so everything after the copied subheader enters the checksum as zero bytes.
  std::array<std::uint8_t, 2332> covered{};
  std::copy(LeadInSubheader.begin(), LeadInSubheader.end(), covered.begin());
  const std::uint32_t edc = ComputeEdc(covered.data(), covered.size());
  // Stored least significant byte first: AF 2B 17 D8.
  EXPECT_EQ(edc, 0xD8172BAFu);
}

TEST(Edc, EmptyAndZeroInputsGiveZero) {
  std::array<std::uint8_t, 16> zeros{};
  EXPECT_EQ(ComputeEdc(zeros.data(), 0), 0u);
  EXPECT_EQ(ComputeEdc(zeros.data(), zeros.size()), 0u);
}
