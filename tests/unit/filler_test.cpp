// The initial sequence of -fix, checked piece by piece as an MPEG-1 system
// stream: pack lengths, clock references, mux rate and the padding.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/corrections.h"

namespace {

const auto& F = InitialSequenceFiller;

// The three-iterator std::equal checks no end of F, so offset plus the expected length must stay
// within the filler.
bool Holds(std::size_t offset, std::initializer_list<std::uint8_t> expected) {
  return std::equal(expected.begin(), expected.end(), F.begin() + offset);
}

bool AllBytes(std::size_t offset, std::size_t length, std::uint8_t value) {
  for (std::size_t i = offset; i < offset + length; ++i)
    if (F[i] != value) return false;
  return true;
}

// System clock reference of the MPEG-1 pack header at `offset`.
std::uint64_t Scr(std::size_t offset) {
  const std::uint8_t* h = F.data() + offset + 4;
  // The 33-bit clock is spread over five bytes in groups of 3, 8, 7, 8 and 7 bits, with marker
  // bits masked or shifted away. For 1204, h[3] is 9 and h[4] >> 1 is 52: 9 * 128 + 52.
  return (static_cast<std::uint64_t>((h[0] >> 1) & 0x07) << 30) | (static_cast<std::uint64_t>(h[1]) << 22) |
         (static_cast<std::uint64_t>(h[2] >> 1) << 15) | (static_cast<std::uint64_t>(h[3]) << 7) | (h[4] >> 1);
}

std::uint32_t MuxRate(std::size_t offset) {
  const std::uint8_t* h = F.data() + offset + 9;
  // The rate is 22 bits between two marker bits: 3528 is 27 * 128 + 72.
  return ((h[0] & 0x7F) << 15) | (h[1] << 7) | (h[2] >> 1);
}

std::uint32_t PacketLength(std::size_t offset) { return (F[offset + 4] << 8) | F[offset + 5]; }

}  // namespace

TEST(InitialSequenceFiller, IsFourSectorPayloadsLong) { EXPECT_EQ(F.size(), 9296u); }

TEST(InitialSequenceFiller, PacksCarryRisingClockAndMuxRate3528) {
  // The last two packs start 20 bytes before a multiple of 2324, so they do not line up with the
  // sector payloads.
  const std::size_t packs[] = {0, 2324, 4628, 6952};
  const std::uint64_t scr[] = {4, 1204, 2404, 3604};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Holds(packs[i], {0x00, 0x00, 0x01, 0xBA}));
    EXPECT_EQ(Scr(packs[i]), scr[i]) << "pack " << i;
    EXPECT_EQ(MuxRate(packs[i]), 3528u) << "pack " << i;
  }
}

TEST(InitialSequenceFiller, PaddingPacketsFillEachPack) {
  // Pack lengths 2324, 2304, 2320, 2300: header, system header where there is
  // one, then a padding packet of 6 + length bytes.
  struct Pack {
    std::size_t padding, length, packEnd;
  } packs[] = {{27, 2291, 2324}, {2351, 2271, 4628}, {4640, 2302, 6948}, {6964, 2282, 9252}};
  const std::size_t starts[] = {0, 2324, 4628, 6952};
  const std::size_t lengths[] = {2324, 2304, 2320, 2300};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Holds(packs[i].padding, {0x00, 0x00, 0x01, 0xBE}));
    EXPECT_EQ(PacketLength(packs[i].padding), packs[i].length);
    EXPECT_EQ(packs[i].padding + 6 + packs[i].length, packs[i].packEnd);
    EXPECT_EQ(packs[i].packEnd - starts[i], lengths[i]);
  }
  EXPECT_TRUE(AllBytes(34, 2290, 0xFF));
  EXPECT_TRUE(AllBytes(2358, 2270, 0xFF));
  // Here one FF stuffing byte comes before the 0F, so the length 2302 is 1 + 1 + 2300; in the
  // first two packets the 0F directly follows the length field.
  EXPECT_TRUE(AllBytes(4646, 1, 0xFF) && F[4647] == 0x0F && AllBytes(4648, 2300, 0xFF));
  EXPECT_TRUE(AllBytes(6970, 1, 0xFF) && F[6971] == 0x0F && AllBytes(6972, 2280, 0xFF));
  EXPECT_EQ(F[33], 0x0F);
  EXPECT_EQ(F[2357], 0x0F);
}

TEST(InitialSequenceFiller, SystemHeadersEndCodesAndZeros) {
  // The bytes 80 1B 91 hold the rate 3528 in the same encoding that MuxRate reads from a pack
  // header.
  EXPECT_TRUE(Holds(12, {0x00, 0x00, 0x01, 0xBB, 0x00, 0x09, 0x80, 0x1B, 0x91, 0x01, 0xE1, 0xFF, 0xE0, 0xE0, 0x2E}));
  EXPECT_TRUE(Holds(2336, {0x00, 0x00, 0x01, 0xBB, 0x00, 0x09, 0x80, 0x1B, 0x91, 0x05, 0xE0, 0xFF, 0xC0, 0xC0, 0x20}));
  // This end code fills the four bytes between the third pack's end and the fourth pack at 6952.
  EXPECT_TRUE(Holds(6948, {0, 0, 1, 0xB9}));
  EXPECT_TRUE(Holds(9252, {0, 0, 1, 0xB9}));
  // The zeros run to the filler's end: 9256 + 40 = 9296.
  EXPECT_TRUE(AllBytes(9256, 40, 0x00));
}
