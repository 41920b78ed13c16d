#include "engine/locator.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "base/console.h"
#include "base/run_settings.h"
#include "engine/progress.h"
#include "engine/sector_source.h"

namespace {

constexpr std::uint64_t PatternSize = std::tuple_size_v<Pattern4>;
constexpr std::uint64_t LastIndex = PatternSize - 1;

// The input is searched in place in TransferBuffer, in reads that start
// small (a search often ends within a sector or two, and the pack test
// searches once per broken block) and double up to the whole buffer.
constexpr std::uint64_t FirstReadSize = 1 << 16;

// A run of this many anchor hits that were no match, each within NearMiss
// bytes of the one before, shows data dense in the anchor byte; there one
// memchr call per few bytes costs more than comparing every start, which
// then takes over for the next DenseStretch starts.
constexpr int DenseMissLimit = 8;
constexpr std::uint64_t NearMiss = 32;
constexpr std::uint64_t DenseStretch = 1 << 16;

constexpr std::uint64_t WordSize = sizeof(std::uint64_t);
constexpr std::uint64_t EveryByte = 0x0101010101010101;

// 0x80 in each byte of `x` that is zero, 0 in every other: exact, as no
// carry runs from one byte into the next.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t Low7 = 0x7F * EveryByte;
  return ~(((x & Low7) + Low7) | x | Low7);
}

std::uint64_t LoadWord(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The index of the first byte marked in a word of ZeroBytes marks.
std::uint64_t FirstMarkedByte(std::uint64_t marks) {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
  return static_cast<std::uint64_t>(bit) / 8;
}

// The first match that starts in [from, from + 8 * words), eight starts at a
// time: each byte of the pattern is compared with the eight bytes under it
// at once, with no branch on the data. Reads up to byte from + 8 * words + 2.
std::int64_t FindInWords(const std::uint8_t* data, std::uint64_t from, std::uint64_t words, const Pattern4& pattern) {
  for (std::uint64_t start = from; start < from + words * WordSize; start += WordSize) {
    std::uint64_t marks = ~std::uint64_t{0};
    for (std::uint64_t j = 0; j < PatternSize; ++j)
      marks &= ZeroBytes(LoadWord(data + start + j) ^ (pattern[j] * EveryByte));
    if (marks != 0) return static_cast<std::int64_t>(start + FirstMarkedByte(marks));
  }
  return -1;
}

// The windows of the walk that the search's results are defined by.
struct WindowWalk {
  std::uint64_t first;    // where the first window starts
  std::uint64_t windows;  // how many fit below the limit
  std::uint64_t Start(std::uint64_t window) const { return first + window * SearchStep; }
  std::uint64_t End() const { return Start(windows - 1) + SearchWindow; }
  // The first window that holds the byte before `offset`: the window in
  // which a match ending at `offset` is found.
  std::uint64_t Reaching(std::uint64_t offset) const {
    return offset <= first + SearchWindow ? 0 : (offset - first - SearchWindow + SearchStep - 1) / SearchStep;
  }
};

// The walk shows, before searching each window, the share of the limit at
// which the next window starts, whenever that percentage changes.
class WindowPercent {
 public:
  WindowPercent(const WindowWalk& walk, std::uint64_t limit, bool show)
      : walk_(walk), divisor_(WholeMebibytes(limit)), show_(show) {}
  void ShowThrough(std::uint64_t window) {
    for (; show_ && next_ <= window; ++next_) {
      const std::int64_t percent = PercentOf(walk_.Start(next_ + 1), divisor_);
      if (percent == lastShown_) continue;
      Print("\xFE %d%%\r", static_cast<int>(percent));
      lastShown_ = percent;
    }
  }

 private:
  const WindowWalk& walk_;
  std::uint64_t divisor_;
  bool show_;
  std::uint64_t next_ = 0;
  std::int64_t lastShown_ = -127;
};

// The first byte of the first match in data[0, length), or -1: memchr finds
// each byte equal to the pattern's last one, and the bytes before it are
// compared, unless the data is dense in that byte.
std::int64_t FindInPlace(const std::uint8_t* data, std::uint64_t length, const Pattern4& pattern) {
  std::uint64_t from = 0;  // no match starts before this
  int nearMisses = 0;
  while (from + PatternSize <= length) {
    if (nearMisses == DenseMissLimit) {
      const std::uint64_t words = std::min(DenseStretch, length - from - LastIndex) / WordSize;
      const std::int64_t hit = FindInWords(data, from, words, pattern);
      if (hit >= 0) return hit;
      from += words * WordSize;
      nearMisses = 0;
      continue;
    }
    const void* anchor = std::memchr(data + from + LastIndex, pattern[LastIndex], length - from - LastIndex);
    if (anchor == nullptr) return -1;
    const auto start = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(anchor) - data) - LastIndex;
    if (std::memcmp(data + start, pattern.data(), LastIndex) == 0) return static_cast<std::int64_t>(start);
    nearMisses = start - from < NearMiss ? nearMisses + 1 : 0;
    from = start + 1;
  }
  return -1;
}

struct AreaSearch {
  bool found = false;
  std::uint64_t match = 0;         // the first byte of the match, when found
  std::uint64_t searchedEnd = 0;   // without one: where the input or the walk ended
};

// Reads the walk's bytes into TransferBuffer piece by piece, each piece
// beginning with the last bytes of the one before that a match could still
// start in, until the first match, the end of the walk or the end of the input.
AreaSearch SearchWalk(const WindowWalk& walk, const Pattern4& pattern, WindowPercent& percent) {
  std::uint64_t start = walk.first;
  std::uint64_t size = FirstReadSize;
  for (;;) {
    const std::uint64_t asked = std::min(size, walk.End() - start);
    const std::uint64_t got = InputSource().ReadAt(TransferBuffer, asked, start);
    const std::int64_t hit = FindInPlace(TransferBuffer, got, pattern);
    if (hit >= 0) return {true, start + static_cast<std::uint64_t>(hit), 0};
    const std::uint64_t end = start + got;
    if (got < asked || end == walk.End()) return {false, 0, end};
    percent.ShowThrough(walk.Reaching(end));
    start = end - LastIndex;
    size = std::min<std::uint64_t>(size * 2, TransferBufferSize);
  }
}

}  // namespace

bool LocateMpegStart(const Pattern4& pattern, std::uint64_t limit, bool showPercent) {
  std::uint64_t& position = RunSettings.InputPosition;
  if (position + SearchWindow > limit) return false;
  const WindowWalk walk{position, (limit - position - SearchWindow) / SearchStep + 1};
  WindowPercent percent(walk, limit, showPercent);
  const AreaSearch search = SearchWalk(walk, pattern, percent);
  // The last window the walk searches: the one that holds the match, or the
  // last one whose bytes the input still had. A file shorter than the limit
  // ends the search instead of matching stale buffer contents.
  const std::uint64_t last = search.found ? walk.Reaching(search.match + PatternSize)
                                          : std::min(walk.Reaching(search.searchedEnd + 1), walk.windows - 1);
  percent.ShowThrough(last);
  const std::uint64_t next = walk.Start(last + 1);
  InputSource().ReadAt(TransferBuffer, SearchWindow, walk.Start(last));
  InputStream.Seek(next);
  position = search.found ? search.match : next;
  return search.found && position + SectorReserve <= limit;
}
