// Where rows lie on the disc, from the rows that the disc readers make.
#include "disc/model/row_addresses.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "base/run_settings.h"
#include "disc/model/track_table.h"

namespace {

void AddRow(int track, int index, int time, std::int32_t size, std::int64_t start, std::int16_t file) {
  TrackEntry& row = TrackTable[++RunSettings.TrackCount];
  row.StartMinutes = static_cast<std::int16_t>(time / 4500);
  row.StartSeconds = static_cast<std::int16_t>(time / 75 % 60);
  row.StartFrames = static_cast<std::int16_t>(time % 75);
  row.SectorSize = size;
  row.StartOffset = start;
  row.File = file;
  row.Track = track;
  row.Index = index;
}

}  // namespace

// One file per track, the pregaps at the start of each track's file: a
// file's rows count from its start, and a file follows the sectors of the
// file before it.
TEST(RowAddresses, FilesFollowOneAnother) {
  ResetRunState();
  DiscFiles = {{"a", "a", 700 * 2352}, {"b", "b", 300 * 2336}, {"c", "c", 10 * 2352 + 100}};
  AddRow(1, 1, 0, 2352, 0, 0);
  AddRow(2, 0, 0, 2336, 0, 1);
  AddRow(2, 1, 150, 2336, 150 * 2336, 1);
  AddRow(3, 1, 0, 2352, 0, 2);
  const std::int64_t sectors[] = {0, 700, 850, 1000};
  const std::int64_t held[] = {700, 150, 150, 10};  // a part sector at a file's end is none
  for (int r = 0; r <= RunSettings.TrackCount; ++r) {
    EXPECT_EQ(RowDiscSector(r), sectors[r]) << r;
    EXPECT_EQ(RowImageSectors(r), held[r]) << r;
  }
  EXPECT_EQ(FindRow(2, 1), 2);
  EXPECT_EQ(FindRow(3, 0), -1);
}

// An image written track by track holds no gap between its tracks: the
// rows' times give the disc addresses, and a row holds the sectors up to
// the next row in its file, or to a file's end that comes first.
TEST(RowAddresses, OneImageWithGapsOnTheDisc) {
  ResetRunState();
  DiscFiles = {{"disc.nrg", "disc.nrg", 800 * 2336}};
  AddRow(1, 1, 0, 2336, 0, 0);
  AddRow(2, 1, 750, 2336, 600 * 2336, 0);
  AddRow(3, 1, 1000, 2336, 900 * 2336, 0);
  EXPECT_EQ(RowDiscSector(1), 750);
  EXPECT_EQ(RowImageSectors(0), 600);
  EXPECT_EQ(RowImageSectors(1), 200);  // the file ends before the next row starts
  EXPECT_EQ(RowImageSectors(2), 0);
}
