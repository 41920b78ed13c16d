#include "engine/locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/program.h"
#include "base/run_settings.h"
#include "engine/progress.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::uint8_t* Code = PackStartCode.data();

std::int32_t Find(const Bytes& window, std::int32_t length = -1) {
  return FindPattern(window.data(), Code, length < 0 ? static_cast<std::int32_t>(window.size()) : length, 4);
}

Bytes WithCodeAt(std::size_t size, std::initializer_list<std::size_t> offsets, std::uint8_t fill = 0x00) {
  Bytes bytes(size, fill);
  for (std::size_t offset : offsets) std::copy(PackStartCode.begin(), PackStartCode.end(), bytes.begin() + offset);
  return bytes;
}

}  // namespace

TEST(FindPattern, FindsTheFirstWholeMatchInsideTheWindow) {
  EXPECT_EQ(Find(WithCodeAt(5000, {0})), 0);
  EXPECT_EQ(Find(WithCodeAt(5000, {4996})), 4996);
  EXPECT_EQ(Find(WithCodeAt(5000, {300, 100})), 100);
  EXPECT_EQ(Find(Bytes{0x00, 0x01, 0xBA}), -1);
  EXPECT_EQ(Find(Bytes{0x00, 0x00, 0x00, 0x01, 0xBA, 0x00}), 1);
  EXPECT_EQ(Find(Bytes(5000, 0x00)), -1);
}

TEST(FindPattern, NeverReadsPastTheWindow) {
  // The buffer holds the whole code, the window only its first three bytes.
  Bytes buffer = WithCodeAt(5001, {4997});
  EXPECT_EQ(Find(buffer, 5000), -1);
  EXPECT_EQ(Find(buffer, 5001), 4997);
}

TEST(FindPattern, AgreesWithAPlainSearchOnRandomWindows) {
  std::mt19937 random(7);
  const std::uint8_t alphabet[] = {0x00, 0x00, 0x01, 0xBA, 0x21, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    Bytes window(random() % 40);
    for (auto& b : window) b = alphabet[random() % sizeof alphabet];
    auto hit = std::search(window.begin(), window.end(), PackStartCode.begin(), PackStartCode.end());
    std::int32_t expected = hit == window.end() ? -1 : static_cast<std::int32_t>(hit - window.begin());
    ASSERT_EQ(Find(window), expected) << "round " << round;
  }
}

class LocateMpegStartTest : public testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  // Searches `input` from `start` up to `limit`; returns what was printed.
  std::string Locate(const Bytes& input, std::uint64_t limit, bool showPercent = true, std::uint64_t start = 0) {
    WriteFile(dir_ / "input", input);
    EXPECT_TRUE(InputStream.OpenForReading(dir_ / "input"));
    RunSettings.InputPosition = start;
    InputStream.Seek(start);
    testing::internal::CaptureStdout();
    found_ = LocateMpegStart(PackStartCode, limit, showPercent);
    return testing::internal::GetCapturedStdout();
  }

  ScratchDir dir_;
  bool found_ = false;
};

TEST_F(LocateMpegStartTest, NeedsOneWholeWindowBeforeTheLimit) {
  EXPECT_EQ(Locate(WithCodeAt(4999, {0}), 4999), "");
  EXPECT_FALSE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 0u);

  EXPECT_EQ(Locate(WithCodeAt(5000, {0}), 5000), "\xFE 0%\r");
  EXPECT_TRUE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 0u);
}

TEST_F(LocateMpegStartTest, FindsCodesOnBothSidesOfTheFirstSeam) {
  Locate(WithCodeAt(20000, {4996}), 20000);
  EXPECT_TRUE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 4996u);

  Locate(WithCodeAt(20000, {4998}), 9995);
  EXPECT_TRUE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 4998u);
}

TEST_F(LocateMpegStartTest, StartsFromInputPosition) {
  Locate(WithCodeAt(30000, {100, 12000}), 30000, true, 200);
  EXPECT_TRUE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 12000u);
}

TEST_F(LocateMpegStartTest, KeepsASectorInReserveBeforeTheLimit) {
  Locate(WithCodeAt(10000, {2648}), 5000);  // exactly 2352 bytes left: enough
  EXPECT_TRUE(found_);
  Locate(WithCodeAt(10000, {3000}), 5000);  // 2000 bytes left
  EXPECT_FALSE(found_);
  EXPECT_EQ(RunSettings.InputPosition, 3000u);
}

TEST_F(LocateMpegStartTest, ShowsWholeMebibytePercentagesOnlyWhenTheyChange) {
  const std::uint64_t size = 3 * Mebibyte;
  EXPECT_EQ(Locate(Bytes(size, 0x00), size), "\xFE 0%\r\xFE 33%\r\xFE 66%\r");
  EXPECT_FALSE(found_);
  EXPECT_EQ(Locate(Bytes(size, 0x00), size, false), "");
}

TEST_F(LocateMpegStartTest, StopsAtTheEndOfAShortFile) {
  // A limit beyond the file: the stale window of a longer earlier file must
  // not produce a match.
  Locate(WithCodeAt(20000, {12000}), 20000);
  EXPECT_TRUE(found_);
  Locate(Bytes(6000, 0x00), 20000);
  EXPECT_FALSE(found_);
}
