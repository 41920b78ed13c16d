#include "engine/locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/program.h"
#include "base/console.h"
#include "base/run_settings.h"
#include "engine/corrections.h"
#include "engine/progress.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

namespace {

// Index in `window` of the first byte of the first match of `pattern`, or -1.
// Right-to-left comparison with a bad-character shift; reads nothing past
// the window, so a match cut by the window's end is not reported. Finds the
// first match of every pattern whose last byte occurs nowhere else in it.
std::int32_t FindPattern(const std::uint8_t* window, const std::uint8_t* pattern,
                         std::int32_t windowLength, std::int32_t patternLength) {
  const std::int32_t n = windowLength;
  const std::int32_t m = patternLength;
  if (m < 1 || n < m) return -1;
  std::int32_t a = m - 1;  // window index under the pattern's last byte
  while (a <= n - 1) {
    std::int32_t j = m - 1;
    while (j >= 0 && pattern[j] == window[a - (m - 1) + j]) --j;
    if (j < 0) return a - m + 1;
    const std::uint8_t x = window[a];
    std::int32_t k = j - 1;
    while (k >= 0 && pattern[k] != x) --k;
    a += (k >= 0) ? j - k : j + 1;
  }
  return -1;
}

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

namespace {

// The search as a walk over 5000-byte windows, each read from the stream in
// turn and searched with FindPattern: the definition of what LocateMpegStart
// finds, prints and leaves behind, kept here as the reference it is held to.
bool WindowWalk(const Pattern4& pattern, std::uint64_t limit, bool showPercent) {
  const std::uint64_t divisor = WholeMebibytes(limit);
  std::uint64_t& position = RunSettings.InputPosition;
  if (position + SearchWindow > limit) return false;
  std::int64_t lastShown = -127;
  for (;;) {
    const std::size_t got = InputStream.Read(TransferBuffer, SearchWindow);
    position += SearchStep;
    if (showPercent) {
      const std::int64_t percent = PercentOf(position, divisor);
      if (percent != lastShown) {
        Print("\xFE %d%%\r", static_cast<int>(percent));
        lastShown = percent;
      }
    }
    InputStream.Seek(position);
    const std::int32_t found = FindPattern(TransferBuffer, pattern.data(), static_cast<std::int32_t>(got), 4);
    if (found >= 0) {
      position = position - SearchStep + static_cast<std::uint64_t>(found);
      return position + SectorReserve <= limit;
    }
    if (got < SearchWindow) return false;
    if (position + SearchWindow > limit) return false;
  }
}

// What a search leaves for what runs next.
struct Outcome {
  bool found;
  std::uint64_t position;  // InputPosition
  std::uint64_t streamAt;  // where InputStream stands
  std::string printed;
  Bytes window;  // the start of TransferBuffer: the bytes of the last window searched
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  std::string printed = o.printed;
  std::replace(printed.begin(), printed.end(), '\r', ' ');
  return out << "{found " << o.found << ", position " << o.position << ", stream at " << o.streamAt << ", printed \""
             << printed << "\", window of " << o.window.size() << " bytes}";
}

struct SearchCase {
  std::string name;
  Bytes input;
  std::uint64_t start, limit;
  Pattern4 pattern = PackStartCode;
};

using Search = bool (*)(const Pattern4&, std::uint64_t, bool);

Outcome RunSearch(Search search, const SearchCase& c, const std::string& path, bool showPercent) {
  EXPECT_TRUE(InputStream.OpenForReading(path));
  RunSettings.InputPosition = c.start;
  InputStream.Seek(c.start);
  std::fill(TransferBuffer, TransferBuffer + SearchWindow, 0x55);
  testing::internal::CaptureStdout();
  Outcome outcome{search(c.pattern, c.limit, showPercent), RunSettings.InputPosition, InputStream.Tell(), "", {}};
  outcome.printed = testing::internal::GetCapturedStdout();
  if (outcome.streamAt >= c.start + SearchStep) {
    const std::size_t length = Slice(c.input, outcome.streamAt - SearchStep, SearchWindow).size();
    outcome.window.assign(TransferBuffer, TransferBuffer + length);
  }
  InputStream.Close();
  return outcome;
}

void ExpectSameAsTheWalk(const SearchCase& c) {
  ScratchDir dir;
  WriteFile(dir / "input", c.input);
  for (bool showPercent : {true, false}) {
    const Outcome expected = RunSearch(WindowWalk, c, dir / "input", showPercent);
    const Outcome actual = RunSearch(LocateMpegStart, c, dir / "input", showPercent);
    EXPECT_EQ(actual, expected) << c.name << (showPercent ? "" : ", without percentages");
  }
}

Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

Bytes Planted(Bytes bytes, std::initializer_list<std::size_t> offsets, const Pattern4& code = PackStartCode) {
  for (std::size_t offset : offsets) std::copy(code.begin(), code.end(), bytes.begin() + offset);
  return bytes;
}

Bytes RandomFrom(std::size_t size, std::initializer_list<std::uint8_t> alphabet, unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::uint8_t> letters(alphabet);
  Bytes bytes(size);
  for (auto& b : bytes) b = letters[random() % letters.size()];
  return bytes;
}

// The bytes with every pack start code in them broken up (its BA made 00).
Bytes WithoutCodes(Bytes bytes) {
  for (auto hit = bytes.begin(); (hit = std::search(hit, bytes.end(), PackStartCode.begin(), PackStartCode.end())) !=
                                 bytes.end();)
    hit[3] = 0x00;
  return bytes;
}

}  // namespace

TEST_F(LocateMpegStartTest, GivesWhatTheWindowWalkGives) {
  const std::uint64_t big = 3 * Mebibyte + 777;
  // 20000 bytes hold 4 whole windows, the last ending at 19985.
  const std::vector<SearchCase> cases = {
      {"code at the end of the first window", WithCodeAt(20000, {4996}), 0, 20000},
      {"code across the first seam", WithCodeAt(20000, {4997}), 0, 20000},
      {"code across the second seam", WithCodeAt(20000, {9992}), 0, 20000},
      {"code ending where the last window ends", WithCodeAt(20000, {19981}), 0, 20000},
      {"code one byte past the last window", WithCodeAt(20000, {19982}), 0, 20000},
      {"code at the limit", WithCodeAt(19985, {19981}), 0, 19985},
      {"code a sector before the limit", WithCodeAt(30000, {30000 - 2352}), 0, 30000},
      {"code a byte short of a sector before the limit", WithCodeAt(30000, {30000 - 2351}), 0, 30000},
      {"limit below one window", WithCodeAt(6000, {0}), 0, 4999},
      {"limit of one window", WithCodeAt(6000, {0}), 0, 5000},
      {"limit below one window from the start", WithCodeAt(20000, {12000}), 12000, 16999},
      {"search from part-way, over an earlier code", WithCodeAt(30000, {100, 12000}), 200, 30000},
      {"two codes in one window", WithCodeAt(30000, {7000, 6000}), 0, 30000},
      {"all 00", Filled(big, 0x00), 0, big},
      {"all 01", Filled(big, 0x01), 0, big},
      {"all BA", Filled(big, 0xBA), 0, big},
      {"all 00, code near the end", Planted(Filled(big, 0x00), {big - 3000}), 0, big},
      {"all 01, code near the end", Planted(Filled(big, 0x01), {big - 3000}), 0, big},
      {"all BA, code near the end", Planted(Filled(big, 0xBA), {big - 3000}), 0, big},
      {"00, 01 and BA, codes by chance", RandomFrom(300000, {0x00, 0x01, 0xBA}, 1), 0, 300000},
      {"00, 01 and BA, one code late", Planted(WithoutCodes(RandomFrom(big, {0x00, 0x01, 0xBA}, 3)), {big - 5000}),
       0, big},
      {"BA every 40 bytes", [] {
         Bytes bytes(big, 0x00);
         for (std::size_t i = 0; i < bytes.size(); i += 40) bytes[i] = 0xBA;
         return Planted(bytes, {2 * Mebibyte + 5});
       }(),
       0, big},
      {"noise from part-way", Planted(WithoutCodes(RandomFrom(big, {0x00, 0x01, 0x21, 0xBA, 0xFF}, 4)), {big - 9000}),
       Mebibyte + 3, big},
      {"input ends inside a window", WithCodeAt(12000, {}), 0, 50000},
      {"input ends inside a window, code in its last bytes", WithCodeAt(12000, {11996}), 0, 50000},
      {"input ends where a window ends", WithCodeAt(9995, {}), 0, 50000},
      {"input ends with the first window", WithCodeAt(5000, {}), 0, 20000},
      {"input ends before the start", WithCodeAt(3000, {}), 4000, 20000},
      {"input ends before its limit, codes behind it", WithCodeAt(2 * Mebibyte, {Mebibyte + 5}), 0, 3 * Mebibyte},
      {"end code", Planted(Filled(40000, 0x00), {30000, 17000}, StreamEndCode), 0, 40000, StreamEndCode},
  };
  for (const SearchCase& c : cases) ExpectSameAsTheWalk(c);
}

TEST_F(LocateMpegStartTest, GivesWhatTheWindowWalkGivesAcrossItsReads) {
  // The search reads 64 KiB first, then twice as much each time, each read
  // repeating the last three bytes of the one before: codes on every side of
  // the first two seams and of a later one. In data dense in BA it compares
  // every start of a stretch of 65536, from the 8th byte of a read on: in
  // the second read, which starts at 65533, the first stretch ends at 131077.
  const std::uint64_t seams[] = {65536, 65536 + 131072 - 3, 65533 + 8 + 65536, 65536 + 131072 + 262144 + 524288 - 9};
  for (std::uint8_t fill : {0x00, 0xBA})
    for (std::uint64_t seam : seams)
      for (std::uint64_t offset = seam - 6; offset <= seam + 2; ++offset)
        ExpectSameAsTheWalk({"code at " + std::to_string(offset) + " in bytes " + std::to_string(fill),
                             Planted(Filled(seam + 40000, fill), {offset}), 0, seam + 40000});
}

TEST_F(LocateMpegStartTest, GivesWhatTheWindowWalkGivesOnRandomInputs) {
  std::mt19937 random(11);
  for (int round = 0; round < 150; ++round) {
    const std::size_t size = random() % 300000;
    Bytes input = WithoutCodes(RandomFrom(size, {0x00, 0x01, 0xBA, 0x21}, static_cast<unsigned>(round)));
    for (int codes = random() % 3; codes > 0 && size >= 4; --codes)
      input = Planted(input, {random() % (size - 3)});
    const std::uint64_t start = random() % (size + 100);
    const std::uint64_t limit = start + random() % (size + 20000);
    ExpectSameAsTheWalk({"round " + std::to_string(round), input, start, limit});
  }
}
