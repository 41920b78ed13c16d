// The checksums of a CHD: the CRC-16 of v5 hunks and maps, and SHA-1 for the
// digest of the whole logical data. (v3/v4 hunks carry zlib's CRC-32.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, most significant
// bit first, no final XOR.
std::uint16_t ChdCrc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF);

using Sha1Digest = std::array<std::uint8_t, 20>;

class Sha1 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  Sha1Digest Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 5> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingBytes_ = 0;
  std::uint64_t totalBytes_ = 0;
};
