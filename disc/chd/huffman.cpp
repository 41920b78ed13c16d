/*
 * Decodes Huffman-coded data with one table lookup per symbol. The two tree readers unpack code
 * lengths from the bit stream, each in its own packing, and hand them to Build, which derives the
 * codes and fills the table. DecodeHuffCodec then reads its bytes from the same BitReader, right
 * behind the tree.
 */
#include "disc/chd/huffman.h"

#include <algorithm>

namespace {

constexpr int MaxCodeLength = 32;
constexpr int MapSymbols = 16, MapCodeBits = 8, MapLengthBits = 4;
constexpr int SmallTreeSymbols = 24, SmallTreeBits = 6, SmallLengthBits = 3;
constexpr int ByteSymbols = 256, ByteCodeBits = 16;

}  // namespace

// Five bytes are needed because 32 bits may start up to 7 bits into a byte. Bytes past the end
// read as 0, so callers must ask Overran before they trust the result.
std::uint32_t BitReader::Peek(int bits) const {
  if (bits == 0) return 0;
  const std::uint64_t firstByte = position_ / 8;
  std::uint64_t window = 0;
  for (std::uint64_t i = 0; i < 5; ++i) {
    const std::uint64_t at = firstByte + i;
    window = window << 8 | (at < bytes_.size() ? bytes_[static_cast<std::size_t>(at)] : 0);
  }
  const int used = static_cast<int>(position_ % 8);
  return static_cast<std::uint32_t>(window >> (40 - used - bits) & ((std::uint64_t{1} << bits) - 1));
}

// Canonical codes, numbered from the longest length down: at each length the
// codes follow those of the lengths above, halved.
bool HuffmanTree::Build(std::span<const std::uint8_t> lengths, int maxBits) {
  std::array<std::uint32_t, MaxCodeLength + 1> count{}, first{};
  for (const std::uint8_t length : lengths) {
    // Also keeps the index into count within bounds.
    if (length > maxBits) return false;
    ++count[length];
  }
  std::uint32_t start = 0;
  for (int length = MaxCodeLength; length > 0; --length) {
    const std::uint32_t next = (start + count[length]) >> 1;
    // An odd sum would leave half a code over. Length 1 is exempt, so a tree with a single 1-bit
    // code passes.
    if (length != 1 && next * 2 != start + count[length]) return false;
    first[length] = start;
    start = next;
  }
  maxBits_ = maxBits;
  table_.assign(std::size_t{1} << maxBits, 0);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    // Lengths 1, 2, 2 give the codes 1, 00 and 01.
    const std::uint32_t code = first[length]++;
    // More codes of one length than it has patterns: no prefix code.
    if (code >> length != 0) return false;
    // A short code owns every index that begins with it: with maxBits 8, the 3-bit code 101 fills
    // entries 160 to 191.
    const int spare = maxBits - length;
    const std::size_t from = std::size_t{code} << spare, to = std::size_t{code + 1} << spare;
    std::fill(table_.begin() + static_cast<std::ptrdiff_t>(from), table_.begin() + static_cast<std::ptrdiff_t>(to),
              static_cast<std::uint16_t>(symbol << 5 | static_cast<std::size_t>(length)));
  }
  return true;
}

int HuffmanTree::DecodeSymbol(BitReader& bits) const {
  const std::uint16_t entry = table_[bits.Peek(maxBits_)];
  // Used entries hold a length of at least 1 in their low 5 bits, so 0 means that no code matches.
  if (entry == 0) return -1;
  bits.Skip(entry & 0x1F);
  return entry >> 5;
}

bool ReadHuffmanTree16(BitReader& bits, HuffmanTree& tree) {
  std::array<std::uint8_t, MapSymbols> lengths{};
  for (int symbol = 0; symbol < MapSymbols;) {
    const std::uint32_t value = bits.Read(MapLengthBits);
    // The value 1 is an escape: 1 1 is a single length of 1, and 1 5 2 is the length 5 repeated 2
    // + 3 times.
    if (value != 1) {
      lengths[symbol++] = static_cast<std::uint8_t>(value);
      continue;
    }
    const std::uint32_t repeated = bits.Read(MapLengthBits);
    if (repeated == 1) {
      lengths[symbol++] = 1;
      continue;
    }
    const std::uint32_t run = bits.Read(MapLengthBits) + 3;
    if (symbol + run > MapSymbols) return false;
    std::fill_n(lengths.begin() + symbol, run, static_cast<std::uint8_t>(repeated));
    symbol += static_cast<int>(run);
  }
  return !bits.Overran() && tree.Build(lengths, MapCodeBits);
}

bool ReadHuffmanTree256(BitReader& bits, HuffmanTree& tree) {
  std::array<std::uint8_t, SmallTreeSymbols> smallLengths{};
  smallLengths[0] = static_cast<std::uint8_t>(bits.Read(SmallLengthBits));
  const std::uint32_t start = bits.Read(SmallLengthBits) + 1;
  std::uint32_t last = 0;
  // A 7 ends the list: every later length is 0.
  for (std::uint32_t symbol = 1; symbol < SmallTreeSymbols; ++symbol) {
    // Symbols 1 to start - 1 are skipped and keep length 0.
    if (symbol < start || last == 7) continue;
    last = bits.Read(SmallLengthBits);
    smallLengths[symbol] = static_cast<std::uint8_t>(last == 7 ? 0 : last);
  }
  HuffmanTree small;
  if (!small.Build(smallLengths, SmallTreeBits)) return false;
  std::array<std::uint8_t, ByteSymbols> lengths{};
  std::uint8_t previous = 0;
  for (int symbol = 0; symbol < ByteSymbols;) {
    const int value = small.DecodeSymbol(bits);
    if (value < 0) return false;
    // Symbol 0 repeats the previous length; any other stands for the length one below it.
    if (value != 0) {
      lengths[symbol++] = previous = static_cast<std::uint8_t>(value - 1);
      continue;
    }
    std::uint32_t run = bits.Read(3) + 2;
    // The largest short run, 9, is extended by 8 more bits: 9 + 20 gives 29. A run past the last
    // symbol is cut off, not refused.
    if (run == 9) run += bits.Read(8);
    for (; run > 0 && symbol < ByteSymbols; --run) lengths[symbol++] = previous;
  }
  return !bits.Overran() && tree.Build(lengths, ByteCodeBits);
}

bool DecodeHuffCodec(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out) {
  BitReader bits(compressed);
  HuffmanTree tree;
  if (!ReadHuffmanTree256(bits, tree)) return false;
  for (std::uint8_t& byte : out) {
    const int symbol = tree.DecodeSymbol(bits);
    if (symbol < 0) return false;
    byte = static_cast<std::uint8_t>(symbol);
  }
  return !bits.Overran();
}
