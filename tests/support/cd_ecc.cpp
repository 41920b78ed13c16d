#include "tests/support/cd_ecc.h"

#include <algorithm>
#include <array>

namespace {

// GF(2^8) with x^8+x^4+x^3+x^2+1.
std::uint8_t Times2(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ (x & 0x80 ? 0x1D : 0)); }

// The x for which x ^ 2x = y.
const std::array<std::uint8_t, 256>& OverThree() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int x = 0; x < 256; ++x) t[static_cast<std::uint8_t>(x ^ Times2(static_cast<std::uint8_t>(x)))] =
        static_cast<std::uint8_t>(x);
    return t;
  }();
  return table;
}

// Sector bytes 12..2351; in Mode 2 the four header bytes count as zeros.
using Body = std::array<std::uint8_t, 2340>;

// The two parity bytes of `count` positions first, first + step, ... (mod
// `wrap`), written to body[p0At] and body[p1At].
void Parity(Body& body, int first, int step, int count, int wrap, int p0At, int p1At) {
  std::uint8_t a = 0, b = 0;
  for (int k = 0; k < count; ++k) {
    const std::uint8_t t = body[(first + step * k) % wrap];
    a = Times2(a ^ t);
    b ^= t;
  }
  const std::uint8_t p0 = OverThree()[Times2(a) ^ b];
  body[p0At] = p0;
  body[p1At] = p0 ^ b;
}

}  // namespace

bool HasSoundEcc(std::span<const std::uint8_t> sector) {
  static constexpr std::array<std::uint8_t, 12> Sync{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  if (sector.size() < 2352 || !std::equal(Sync.begin(), Sync.end(), sector.begin())) return false;
  Body body{};
  std::copy(sector.begin() + 12, sector.begin() + 2352, body.begin());
  if (sector[15] == 2) std::fill(body.begin(), body.begin() + 4, 0);
  for (int c = 0; c < 86; ++c) Parity(body, c, 86, 24, 1 << 30, 2064 + c, 2150 + c);
  for (int d = 0; d < 52; ++d) Parity(body, (d / 2) * 86 + d % 2, 88, 43, 2236, 2236 + d, 2288 + d);
  return std::equal(body.begin() + 2064, body.end(), sector.begin() + 12 + 2064);
}
