#include "engine/sector_ecc.h"

#include <array>
#include <cstring>

#include "engine/sector_formats.h"

namespace {

// Bytes 12..2351 of the sector: the header, the data and both parities.
constexpr std::size_t CoveredSize = 2340;
constexpr std::size_t PParityAt = 2064, QParityAt = 2236;
constexpr std::size_t PColumns = 86, PRows = 24, QDiagonals = 52, QRows = 43;

// Multiplication by x in GF(2^8) with the polynomial x^8+x^4+x^3+x^2+1.
constexpr std::uint8_t TimesTwo(std::uint8_t x) { return static_cast<std::uint8_t>(x << 1 ^ (x & 0x80 ? 0x1D : 0)); }

// div3[y] is the x with x ^ 2x = y.
constexpr std::array<std::uint8_t, 256> MakeDivisionByThree() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned x = 0; x < 256; ++x) {
    const auto byte = static_cast<std::uint8_t>(x);
    table[byte ^ TimesTwo(byte)] = byte;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> DivideByThree = MakeDivisionByThree();

// The two parity bytes of one code word whose bytes lie at `position(k)`.
template <typename Position>
void WriteParityPair(std::uint8_t* covered, std::size_t count, Position position, std::size_t first,
                     std::size_t second) {
  std::uint8_t a = 0, b = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t t = covered[position(k)];
    a = TimesTwo(a ^ t);
    b ^= t;
  }
  const std::uint8_t p0 = DivideByThree[TimesTwo(a) ^ b];
  covered[first] = p0;
  covered[second] = p0 ^ b;
}

}  // namespace

void RebuildSyncAndEcc(std::span<std::uint8_t, 2352> sector) {
  std::memcpy(sector.data(), SyncPattern.data(), SyncPattern.size());
  std::array<std::uint8_t, CoveredSize> covered;
  std::memcpy(covered.data(), sector.data() + SectorAddressOffset, CoveredSize);
  if (sector[SectorModeOffset] == 2) std::memset(covered.data(), 0, 4);
  for (std::size_t c = 0; c < PColumns; ++c)
    WriteParityPair(covered.data(), PRows, [c](std::size_t k) { return c + PColumns * k; }, PParityAt + c,
                    PParityAt + PColumns + c);
  for (std::size_t d = 0; d < QDiagonals; ++d)
    WriteParityPair(
        covered.data(), QRows,
        [d](std::size_t k) { return ((d / 2) * PColumns + d % 2 + 88 * k) % QParityAt; }, QParityAt + d,
        QParityAt + QDiagonals + d);
  std::memcpy(sector.data() + SectorAddressOffset + PParityAt, covered.data() + PParityAt, CoveredSize - PParityAt);
}
