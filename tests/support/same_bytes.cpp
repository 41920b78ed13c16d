/*
 * Compares two byte vectors and looks for the first mismatch only when they differ.
 */
#include "tests/support/same_bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

// The parameter order, both expression texts and then both values, is what EXPECT_PRED_FORMAT2
// calls.
testing::AssertionResult SameBytes(const char* actualText, const char* expectedText, const Bytes& actual,
                                   const Bytes& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Given both ends, mismatch stops where the shorter vector does.
  const auto [at, expectedAt] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  const auto offset = static_cast<std::size_t>(at - actual.begin());
  testing::AssertionResult failure = testing::AssertionFailure();
  // Sectors and packs count from 0: byte 4700 lies in sector 1 and pack 2.
  failure << actualText << " (" << actual.size() << " bytes) and " << expectedText << " (" << expected.size()
          << " bytes) differ from byte " << offset << " (in 2352-byte sector " << offset / 2352 << ", 2324-byte pack "
          << offset / 2324 << "): ";
  // The ends are tested before either iterator is dereferenced.
  if (at == actual.end())
    failure << "the first ends there";
  else if (expectedAt == expected.end())
    failure << "the second ends there";
  else
    failure << Hex(*at) << " against " << Hex(*expectedAt);
  return failure;
}
