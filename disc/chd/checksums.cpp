#include "disc/chd/checksums.h"

#include <algorithm>
#include <cstring>

namespace {

// Crc16Steps[k][byte]: what `byte` adds to the CRC when k more bytes follow
// it, so that eight bytes take eight independent look-ups instead of a chain
// of eight that each wait for the one before.
using Crc16Table = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Crc16Table MakeCrc16Table() {
  Crc16Table table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[0][byte] = crc;
  }
  for (std::size_t k = 1; k < table.size(); ++k)
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t before = table[k - 1][byte];
      table[k][byte] = static_cast<std::uint16_t>(before << 8 ^ table[0][before >> 8]);
    }
  return table;
}

constexpr Crc16Table Crc16Steps = MakeCrc16Table();

std::uint16_t Crc16OfByte(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>(crc << 8 ^ Crc16Steps[0][(crc >> 8 ^ byte) & 0xFF]);
}

std::uint32_t LoadBigEndian32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

std::uint32_t RotateLeft(std::uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

}  // namespace

std::uint16_t ChdCrc16(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  std::size_t at = 0;
  for (; bytes.size() - at >= 8; at += 8) {
    const std::uint8_t* b = bytes.data() + at;
    crc = static_cast<std::uint16_t>(
        Crc16Steps[7][(crc >> 8 ^ b[0]) & 0xFF] ^ Crc16Steps[6][(crc ^ b[1]) & 0xFF] ^ Crc16Steps[5][b[2]] ^
        Crc16Steps[4][b[3]] ^ Crc16Steps[3][b[4]] ^ Crc16Steps[2][b[5]] ^ Crc16Steps[1][b[6]] ^ Crc16Steps[0][b[7]]);
  }
  for (; at < bytes.size(); ++at) crc = Crc16OfByte(crc, bytes[at]);
  return crc;
}

void Sha1::Add(std::span<const std::uint8_t> bytes) {
  // An empty span may have no data at all, which memcpy must not be given.
  if (bytes.empty()) return;
  totalBytes_ += bytes.size();
  std::size_t at = 0;
  if (pendingBytes_ > 0) {
    const std::size_t take = std::min(bytes.size(), pending_.size() - pendingBytes_);
    std::memcpy(pending_.data() + pendingBytes_, bytes.data(), take);
    pendingBytes_ += take;
    at = take;
    if (pendingBytes_ < pending_.size()) return;
    Compress(pending_.data());
    pendingBytes_ = 0;
  }
  for (; bytes.size() - at >= pending_.size(); at += pending_.size()) Compress(bytes.data() + at);
  std::memcpy(pending_.data(), bytes.data() + at, bytes.size() - at);
  pendingBytes_ = bytes.size() - at;
}

Sha1Digest Sha1::Finish() {
  const std::uint64_t bits = totalBytes_ * 8;
  std::array<std::uint8_t, 72> tail{};
  tail[0] = 0x80;
  const std::size_t padding = (pendingBytes_ < 56 ? 56 : 120) - pendingBytes_;
  for (int i = 0; i < 8; ++i) tail[padding + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Add(std::span(tail.data(), padding + 8));
  Sha1Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

// The 80 rounds go five at a time, the five state words taking turns in each
// role, so that no round moves the state about; the message schedule is kept
// in 16 words that each round past the 16th makes anew in place.
void Sha1::Compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 16> w;
  for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(block + 4 * i);
  const auto word = [&w](int i) {
    if (i >= 16) w[i & 15] = RotateLeft(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    return w[i & 15];
  };
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  const auto stretch = [&](auto mix, std::uint32_t k, int first) {
    const auto round = [&](std::uint32_t v, std::uint32_t& w1, std::uint32_t x, std::uint32_t y, std::uint32_t& z,
                           int i) {
      z += RotateLeft(v, 5) + mix(w1, x, y) + k + word(i);
      w1 = RotateLeft(w1, 30);
    };
    for (int i = first; i < first + 20; i += 5) {
      round(a, b, c, d, e, i);
      round(e, a, b, c, d, i + 1);
      round(d, e, a, b, c, i + 2);
      round(c, d, e, a, b, i + 3);
      round(b, c, d, e, a, i + 4);
    }
  };
  const auto choose = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); };
  const auto parity = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
  const auto majority = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (z & (x | y)); };
  stretch(choose, 0x5A827999, 0);
  stretch(parity, 0x6ED9EBA1, 20);
  stretch(majority, 0x8F1BBCDC, 40);
  stretch(parity, 0xCA62C1D6, 60);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}
