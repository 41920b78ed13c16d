// The Huffman coding of CHD files: the bit stream (most significant bit
// first), canonical codes numbered from the longest length down, and the two
// ways a tree's code lengths are stored (the map's 16 symbols and the 256
// byte values of the `huff` codec).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The next `bits` bits (at most 32) as a number, first bit most
  // significant, zeros past the end, without consuming them.
  std::uint32_t Peek(int bits) const;
  void Skip(int bits) { position_ += static_cast<std::uint64_t>(bits); }
  std::uint32_t Read(int bits) {
    const std::uint32_t value = Peek(bits);
    Skip(bits);
    return value;
  }
  // True once more bits were consumed than the stream holds.
  bool Overran() const { return position_ > std::uint64_t{bytes_.size()} * 8; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

// A prefix code given by its code lengths, decoded through a table indexed
// by the next `maxBits` bits.
class HuffmanTree {
 public:
  // False when a length is above maxBits or the lengths do not form a code.
  bool Build(std::span<const std::uint8_t> lengths, int maxBits);
  // The next symbol; -1 for a bit pattern that no code begins.
  int DecodeSymbol(BitReader& bits) const;

 private:
  int maxBits_ = 0;
  // Per pattern: symbol << 5 | code length; 0 where no code begins.
  std::vector<std::uint16_t> table_;
};

// The map's tree: 16 symbols, lengths in 4-bit fields with a run escape,
// codes of at most 8 bits. False when the lengths do not form a code.
bool ReadHuffmanTree16(BitReader& bits, HuffmanTree& tree);

// The `huff` codec's tree: 256 symbols, their lengths coded by a small tree
// of 24 codes, codes of at most 16 bits.
bool ReadHuffmanTree256(BitReader& bits, HuffmanTree& tree);

// The `huff` codec: the tree, then one symbol per output byte, all within
// `compressed`.
bool DecodeHuffCodec(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out);
