// The checksums of a CHD on inputs whose lengths sit at the edges of their
// blocks: SHA-1's padding when the last block has no room left for the
// length (55, 56, 57 ... bytes past a block), and the CRC-16's steps of
// eight bytes with a tail of fewer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "disc/chd/checksums.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

std::string Hex(const Sha1Digest& digest) {
  std::string text;
  char two[3];
  for (const std::uint8_t byte : digest) {
    std::snprintf(two, sizeof two, "%02x", byte);
    text += two;
  }
  return text;
}

TEST(ChdChecksums, Sha1OfEveryPaddingEdge) {
  const struct {
    std::size_t length;
    const char* digest;
  } cases[] = {
      {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},   {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},
      {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},  {57, "11a02dcf95859677a62e75024067c22b165d890f"},
      {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
      {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"}, {120, "82134b02fb3f702491be9bed581eeab59334acb2"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = Pattern(c.length);
    Sha1 whole;
    whole.Add(bytes);
    EXPECT_EQ(Hex(whole.Finish()), c.digest) << c.length << " bytes at once";
    // The same bytes in two parts, the first leaving a block unfinished.
    Sha1 parts;
    const std::size_t first = c.length / 3;
    parts.Add(std::span(bytes).first(first));
    parts.Add(std::span(bytes).subspan(first));
    EXPECT_EQ(Hex(parts.Finish()), c.digest) << c.length << " bytes in two parts";
  }
}

TEST(ChdChecksums, Crc16OfEightByteStepsAndTheirTail) {
  const std::string check = "123456789";  // CRC-16/CCITT-FALSE's check value
  EXPECT_EQ(ChdCrc16(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0x29B1);
  EXPECT_EQ(ChdCrc16({}), 0xFFFF);
  // A CRC carried over pieces of any length is the CRC of the whole.
  const std::vector<std::uint8_t> bytes = Pattern(100);
  for (std::size_t split = 0; split <= bytes.size(); split += 7)
    EXPECT_EQ(ChdCrc16(std::span(bytes).subspan(split), ChdCrc16(std::span(bytes).first(split))), ChdCrc16(bytes))
        << "split at " << split;
}

}  // namespace
