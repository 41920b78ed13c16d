#include "engine/edc.h"

#include <array>

namespace {

// (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), bits taken least significant
// first: the reflected polynomial 0xD8018001.
constexpr std::array<std::uint32_t, 256> MakeEdcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1) ? 0xD8018001u : 0);
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> EdcTable = MakeEdcTable();

}  // namespace

std::uint32_t ComputeEdc(const std::uint8_t* data, std::size_t length) {
  std::uint32_t edc = 0;
  for (std::size_t i = 0; i < length; ++i) edc = (edc >> 8) ^ EdcTable[(edc ^ data[i]) & 0xFF];
  return edc;
}
