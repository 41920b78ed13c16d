// Bits written most significant first, as a CHD's compressed hunk map
// stores them: for the CHDs the tests write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitWriter {
 public:
  void Put(std::uint64_t value, int width) {
    for (int bit = width - 1; bit >= 0; --bit) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if (value >> bit & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// The bits `value` takes, 0 for 0.
inline int BitsFor(std::uint64_t value) {
  int bits = 0;
  while (value >> bits) ++bits;
  return bits;
}
