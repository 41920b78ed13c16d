/*
 * Computes CRC-16 through a table built at compile time, and SHA-1 over data that arrives in
 * pieces of any length. The SHA-1 side gathers input into 64-byte blocks, runs each through
 * Compress, and closes with Finish, which pads through Add itself and so leaves the object unfit
 * for more data.
 */
#include "disc/chd_checksums.h"

#include <algorithm>
#include <cstring>

namespace {

using Crc16Table = std::array<std::uint16_t, 256>;

// Each entry is what eight shifts make of a byte held in the CRC's high half: 1 moves up to 0x8000
// in seven steps, and the eighth shifts it out and leaves 0x1021.
constexpr Crc16Table MakeCrc16Table() {
  Crc16Table table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[byte] = crc;
  }
  return table;
}

constexpr Crc16Table Crc16Steps = MakeCrc16Table();

std::uint32_t RotateLeft(std::uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

}  // namespace

std::uint16_t ChdCrc16(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  for (const std::uint8_t byte : bytes)
    crc = static_cast<std::uint16_t>(crc << 8 ^ Crc16Steps[(crc >> 8 ^ byte) & 0xFF]);
  return crc;
}

void Sha1::Add(std::span<const std::uint8_t> bytes) {
  totalBytes_ += bytes.size();
  std::size_t at = 0;
  // A part block left by an earlier call is filled first; between calls pendingBytes_ stays below
  // 64.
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
  // Taken before the padding goes through Add, which would count it too.
  const std::uint64_t bits = totalBytes_ * 8;
  std::array<std::uint8_t, 72> tail{};
  tail[0] = 0x80;
  // The padding leaves room for the 8 length bytes at a block's end: 3 pending bytes get 53 (3 +
  // 53 + 8 = 64), while 60 get 60 and fill two blocks (128). At 56 pending bytes the tail is 72,
  // the most it can be.
  const std::size_t padding = (pendingBytes_ < 56 ? 56 : 120) - pendingBytes_;
  for (int i = 0; i < 8; ++i) tail[padding + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Add(std::span(tail.data(), padding + 8));
  Sha1Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

void Sha1::Compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 80> w{};
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}
