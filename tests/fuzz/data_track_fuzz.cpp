// ReadDataTrack on a Video CD whose records and subheaders come from the
// input: a sheet of two tracks over an image of Mode 2 sectors, then the
// listing. Every item must lie inside the image in whole sectors, in the
// disc's order, and every entry point in a row of its own track.
//
// Input: one byte of layout (bit 0: 2336-byte sectors; bit 1: track 2 has a
// pregap row; bit 2: track 2 has an INDEX 02 row; bits 3-7: the data
// track's length, 226 + 10 n sectors), the INFO record (2048 bytes), the
// ENTRIES record (2048 bytes), then 8 subheader bytes for each sector from
// the data track's sector 225 on. Records the input leaves out are zero;
// subheaders are those of padding (1 0 60 00).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "disc/data_track.h"
#include "disc/disc_reader.h"
#include "disc/model/track_listing.h"
#include "disc/model/track_table.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t RecordSize = 2048;
constexpr int FirstScannedSector = 225;
constexpr int MovieSectors = 30;

struct Layout {
  bool headerless, pregap, chapterRow;
  int dataSectors;
};

Layout LayoutOf(std::uint8_t byte) { return {(byte & 1) != 0, (byte & 2) != 0, (byte & 4) != 0, 226 + 10 * (byte >> 3)}; }

// The input's bytes from `offset` on, as far as it reaches.
void CopyInput(std::uint8_t* to, std::size_t length, const std::uint8_t* data, std::size_t size, std::size_t offset) {
  if (offset < size) std::memcpy(to, data + offset, std::min(length, size - offset));
}

std::vector<std::uint8_t> ImageOf(const Layout& layout, const std::uint8_t* data, std::size_t size) {
  const std::size_t sectorSize = layout.headerless ? 2336 : 2352;
  const std::size_t head = 2352 - sectorSize;  // the bytes a 2336-byte sector leaves out
  const int pregap = layout.pregap ? 10 : 0;
  const int sectors = layout.dataSectors + pregap + MovieSectors;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(sectors) * sectorSize, 0x00);
  std::uint8_t raw[2352];
  for (int s = 0; s < sectors; ++s) {
    std::memset(raw, 0, sizeof raw);
    std::memset(raw + 1, 0xFF, 10);
    raw[15] = 2;
    const std::uint8_t subheader[] = {1, 0, 0x60, 0};
    for (int copy = 0; copy < 2; ++copy) std::memcpy(raw + 16 + 4 * copy, subheader, 4);
    if (s == 150 || s == 151) CopyInput(raw + 24, RecordSize, data, size, 1 + RecordSize * (s - 150));
    if (s >= FirstScannedSector && s < layout.dataSectors)
      CopyInput(raw + 16, 8, data, size, 1 + 2 * RecordSize + 8 * static_cast<std::size_t>(s - FirstScannedSector));
    std::memcpy(&image[static_cast<std::size_t>(s) * sectorSize], raw + head, sectorSize);
  }
  return image;
}

std::string Time(int sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return text;
}

std::string SheetOf(const Layout& layout) {
  const char* mode = layout.headerless ? "MODE2/2336" : "MODE2/2352";
  const int start = layout.dataSectors + (layout.pregap ? 10 : 0);
  std::string sheet = std::string("FILE \"disc.bin\" BINARY\n TRACK 01 ") + mode + "\n  INDEX 01 00:00:00\n TRACK 02 " +
                      mode + "\n";
  if (layout.pregap) sheet += "  INDEX 00 " + Time(layout.dataSectors) + "\n";
  sheet += "  INDEX 01 " + Time(start) + "\n";
  if (layout.chapterRow) sheet += "  INDEX 02 " + Time(start + 10) + "\n";
  return sheet;
}

void CheckItemsInsideImage() {
  const std::int64_t size = static_cast<std::int64_t>(DiscFiles[0].Size);
  std::int64_t previousEnd = 0;
  for (const SegmentItem& item : SegmentItems) {
    const TrackEntry& range = item.Range;
    if (range.SectorSize <= 0 || range.StartOffset < previousEnd || range.EndOffset <= range.StartOffset ||
        range.EndOffset > size || (range.EndOffset - range.StartOffset) % range.SectorSize != 0)
      std::abort();
    previousEnd = range.EndOffset;
  }
}

void CheckEntriesInTheirTracks() {
  std::int64_t previous = 0;
  for (const EntryPoint& entry : EntryPoints) {
    if (entry.Row < 0 || entry.Row > RunSettings.TrackCount || TrackTable[entry.Row].Track != entry.Track ||
        entry.Sector < previous)
      std::abort();
    previous = entry.Sector;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Layout layout = LayoutOf(size > 0 ? data[0] : 0);
  const std::vector<std::uint8_t> image = ImageOf(layout, data, size);
  const std::string sheet = SheetOf(layout);
  WriteFuzzFile(FuzzDirectory() + "/disc.bin", image.data(), image.size());
  WriteFuzzFile(FuzzDirectory() + "/disc.cue", reinterpret_cast<const std::uint8_t*>(sheet.data()), sheet.size());
  RunIsolated([] {
    RunSettings.ConversionMode = ConversionMode::CueToMpeg;
    RunSettings.ExtractItems = 1;
    RunSettings.InputName = FuzzDirectory() + "/disc.cue";
    ReadDisc();
    PrintTrackTable();
    ReadDataTrack();
    CheckItemsInsideImage();
    CheckEntriesInTheirTracks();
    PrintDataTrackContents();
  });
  return 0;
}
