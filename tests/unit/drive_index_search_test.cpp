// Finding pregaps and index points in a Q sub-channel that only says which
// track and index each sector lies in.
#include <gtest/gtest.h>

#include <map>

#include "disc/drive/index_search.h"

namespace {

// A disc's Q: each (track, index) from its first sector on; counts reads.
struct FakeQ {
  std::map<std::int64_t, std::pair<int, int>> marks;
  int reads = 0;
  QPosition operator()(std::int64_t sector) {
    ++reads;
    // The mark in force is the last one at or before the sector, hence the step back: with marks
    // at 4000 and 4150, sector 4100 belongs to the one at 4000.
    auto at = marks.upper_bound(sector);
    EXPECT_NE(at, marks.begin()) << "sector " << sector << " before the first mark";
    --at;
    return {at->second.first, at->second.second, sector};
  }
};

TEST(DriveIndexSearch, PregapOfTwoSeconds) {
  FakeQ q{{{0, {1, 1}}, {4000, {2, 0}}, {4150, {2, 1}}, {9000, {3, 0}}}};
  // Holds `q` by reference, so that reads are counted in `q` itself even through a copy of the
  // reader.
  const QReader reader = [&q](std::int64_t s) { return q(s); };
  EXPECT_EQ(FindPregapStart(reader, 2, 1, 4150), 4000);
  // Enough for halving the 4,149 sectors before index 1, about 13 steps, but not for walking back
  // over the 150 of the pregap.
  EXPECT_LE(q.reads, 16);
}

TEST(DriveIndexSearch, PregapAtEveryPlace) {
  for (const std::int64_t pregap : {1, 2, 149, 4148, 4149}) {
    FakeQ q{{{0, {1, 1}}, {pregap, {2, 0}}, {4150, {2, 1}}}};
    const QReader reader = [&q](std::int64_t s) { return q(s); };
    EXPECT_EQ(FindPregapStart(reader, 2, 1, 4150), pregap) << pregap;
  }
  // The whole range is pregap.
  FakeQ all{{{0, {2, 0}}, {4150, {2, 1}}}};
  // The search begins at sector 1, so that is the answer although the mark lies at 0.
  EXPECT_EQ(FindPregapStart([&all](std::int64_t s) { return all(s); }, 2, 1, 4150), 1);
}

TEST(DriveIndexSearch, NoPregapTakesOneRead) {
  FakeQ q{{{0, {1, 1}}, {4150, {2, 1}}}};
  EXPECT_EQ(FindPregapStart([&q](std::int64_t s) { return q(s); }, 2, 1, 4150), 4150);
  EXPECT_EQ(q.reads, 1);
  // An empty range: index 1 lies on the first sector to be searched.
  EXPECT_EQ(FindPregapStart([&q](std::int64_t s) { return q(s); }, 2, 4150, 4150), 4150);
}

TEST(DriveIndexSearch, IndexPointsInOrder) {
  // Index 2 lasts a single sector, and index 5 begins on the last sector before the end, 1200,
  // which is already track 3. Index 1 is not among the points expected.
  FakeQ q{{{300, {2, 1}}, {375, {2, 2}}, {376, {2, 3}}, {900, {2, 4}}, {1199, {2, 5}}, {1200, {3, 0}}}};
  const QReader reader = [&q](std::int64_t s) { return q(s); };
  const std::vector<IndexPoint> points = FindIndexPoints(reader, 2, 300, 1200);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].index, 2);
  EXPECT_EQ(points[0].sector, 375);
  EXPECT_EQ(points[1].sector, 376);
  EXPECT_EQ(points[2].sector, 900);
  EXPECT_EQ(points[3].index, 5);
  EXPECT_EQ(points[3].sector, 1199);
  EXPECT_LE(q.reads, 4 * 12);
}

TEST(DriveIndexSearch, SkippedIndexIsPassedOver) {
  FakeQ q{{{300, {2, 1}}, {700, {2, 3}}}};
  const std::vector<IndexPoint> points = FindIndexPoints([&q](std::int64_t s) { return q(s); }, 2, 300, 1000);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].index, 3);
  EXPECT_EQ(points[0].sector, 700);
}

TEST(DriveIndexSearch, TrackWithIndexOneOnly) {
  FakeQ q{{{300, {2, 1}}}};
  EXPECT_TRUE(FindIndexPoints([&q](std::int64_t s) { return q(s); }, 2, 300, 1000).empty());
  // Indexes rise along a track, so index 1 in its last sector rules out the others with one read.
  EXPECT_EQ(q.reads, 1);
  EXPECT_TRUE(FindIndexPoints([&q](std::int64_t s) { return q(s); }, 2, 300, 301).empty());
}

}  // namespace
