/*
 * Checks disc addresses counted in frames, 75 to a second and 60 seconds to a minute, by stepping
 * an address forward and comparing its BCD text with known points around each carry.
 */
#include "engine/dat_synthesis.h"

#include <gtest/gtest.h>

namespace {

std::string Shown(const SectorAddress& a) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X", ToBcd(a.Minute), ToBcd(a.Second), ToBcd(a.Frame));
  return text;
}

// Address of the n-th data sector (from 1): 641 + n frames from 00:00:00.
SectorAddress DataSectorAddress(long n) {
  SectorAddress a;
  // A fresh address is 00:08:12, frame 612, and the lead-in carries it to 642, the first data
  // sector; n = 1 therefore takes no step in the second loop.
  for (int i = 0; i < LeadInSectorCount; ++i) a.Advance();
  for (long i = 1; i < n; ++i) a.Advance();
  return a;
}

}  // namespace

TEST(SectorAddress, CarriesFramesSecondsAndMinutes) {
  EXPECT_EQ(Shown(SectorAddress{}), "00:08:12");
  EXPECT_EQ(Shown(DataSectorAddress(1)), "00:08:42");
  EXPECT_EQ(Shown(DataSectorAddress(33)), "00:08:74");
  EXPECT_EQ(Shown(DataSectorAddress(34)), "00:09:00");
  EXPECT_EQ(Shown(DataSectorAddress(3858)), "00:59:74");
  EXPECT_EQ(Shown(DataSectorAddress(3859)), "01:00:00");
  EXPECT_EQ(Shown(DataSectorAddress(44359)), "10:00:00");
  EXPECT_EQ(Shown(DataSectorAddress(449358)), "99:59:74");
}

TEST(SectorAddress, MinuteWrapsToZeroAfter99) {
  SectorAddress a{99, 59, 74};
  a.Advance();
  EXPECT_EQ(Shown(a), "00:00:00");
}

TEST(ToBcd, WritesTwoDecimalDigits) {
  EXPECT_EQ(ToBcd(0), 0x00);
  EXPECT_EQ(ToBcd(8), 0x08);
  EXPECT_EQ(ToBcd(42), 0x42);
  EXPECT_EQ(ToBcd(99), 0x99);
}
