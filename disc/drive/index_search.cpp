#include "disc/drive/index_search.h"

namespace {

// The first sector in [low, high) for which `reached` holds, `high` when
// none does; `reached` holds for every sector after one it holds for.
std::int64_t FirstReached(std::int64_t low, std::int64_t high, const std::function<bool(std::int64_t)>& reached) {
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (reached(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

std::int64_t FindPregapStart(const QReader& readQ, int track, std::int64_t low, std::int64_t start) {
  // Most tracks have no pregap, or one of two seconds: the sector before
  // index 1 tells the first case in one read.
  if (low >= start || readQ(start - 1).track < track) return start;
  return FirstReached(low, start - 1, [&](std::int64_t sector) { return readQ(sector).track >= track; });
}

std::vector<IndexPoint> FindIndexPoints(const QReader& readQ, int track, std::int64_t start, std::int64_t end) {
  std::vector<IndexPoint> points;
  if (end - start < 2) return points;
  const QPosition last = readQ(end - 1);
  if (last.track != track) return points;
  std::int64_t low = start + 1;
  for (int wanted = 2; wanted <= last.index;) {
    const std::int64_t sector =
        FirstReached(low, end - 1, [&](std::int64_t s) { return readQ(s).index >= wanted; });
    const int found = readQ(sector).index;
    points.push_back({found, sector});
    wanted = found + 1;
    low = sector + 1;
  }
  return points;
}
