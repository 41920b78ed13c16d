#include "disc/model/track_listing.h"

#include <string>

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/model/track_table.h"

void PrintTrackTable() {
  Print(" Track #     mm:ss.ff     Sector Size          LBA Start        LBA End    \n");
  const bool severalFiles = DiscFiles.size() > 1;
  // Rows follow the disc's order, so the last one lies in its last session.
  const bool severalSessions = RunSettings.TrackCount >= 0 && TrackTable[RunSettings.TrackCount].Session > 1;
  for (int r = 0; r <= RunSettings.TrackCount; ++r) {
    const TrackEntry& row = TrackTable[r];
    if (severalSessions && (r == 0 || row.Session != TrackTable[r - 1].Session)) Print(" SESSION %d\n", row.Session);
    // The offsets count within each file, so the listing says which file
    // the rows below lie in.
    if (severalFiles && (r == 0 || row.File != TrackTable[r - 1].File))
      Print(" FILE \"%s\"\n", DiscFiles[static_cast<std::size_t>(row.File)].Name.c_str());
    Print("    %d        %.2d:%.2d.%.2d     %.4d bytes/sector    %9lld      %9lld\n", r, row.StartMinutes,
          row.StartSeconds, row.StartFrames, row.SectorSize, static_cast<long long>(row.StartOffset),
          static_cast<long long>(row.EndOffset));
  }
  Print("\n");
}

void SelectTracks() {
  if (RunSettings.TrackOptionCount == 0) {
    RunSettings.FirstTrack = 1;
    RunSettings.LastTrack = RunSettings.TrackCount;
    return;
  }
  if (RunSettings.FirstTrack < 0 || RunSettings.FirstTrack > RunSettings.TrackCount)
    Fatal("\xFE Track %d does not exist.\n\n", RunSettings.FirstTrack);
}

namespace {

constexpr std::int64_t SectorsPerSecond = 75;

// Prints a sector of the data track as mm:ss.ff, in the time the rows of a
// one-file sheet give.
void PrintTime(std::int64_t sector) {
  Print("%.2lld:%.2lld.%.2lld", static_cast<long long>(sector / (60 * SectorsPerSecond)),
        static_cast<long long>(sector / SectorsPerSecond % 60), static_cast<long long>(sector % SectorsPerSecond));
}

// The content byte as the disc describes the item: its pictures, its
// television system, its audio (whose labels differ on a Super Video CD).
std::string ContentText(std::uint8_t content) {
  static const char* const Video[] = {"no video",      "still, NTSC",  "high-resolution still, NTSC", "motion, NTSC",
                                      "reserved video", "still, PAL", "high-resolution still, PAL",  "motion, PAL"};
  static const char* const VideoCdAudio[] = {"no audio", "single channel", "stereo", "dual channel"};
  static const char* const SuperVideoCdAudio[] = {"no audio", "one audio stream", "two audio streams",
                                                  "multichannel audio"};
  const char* const* audio = DiscKind == VideoCdKind::SuperVideoCd ? SuperVideoCdAudio : VideoCdAudio;
  return std::string(Video[content >> 2 & 7]) + ", " + audio[content & 3];
}

void PrintItems() {
  if (SegmentItems.empty()) {
    Print(DiscKind == VideoCdKind::None ? " No segment play items: the data track holds no Video CD INFO record.\n\n"
                                        : " No segment play items: the disc's INFO record lists none.\n\n");
    return;
  }
  Print(" Item #      mm:ss.ff     Length               LBA Start        LBA End      Content\n");
  for (const SegmentItem& item : SegmentItems) {
    // The range holds any subchannel bytes stored behind each sector.
    const std::int64_t sectors = (item.Range.EndOffset - item.Range.StartOffset) / item.Range.SectorStride();
    Print("    %.4d     ", item.Number);
    PrintTime(item.Sector);
    Print("     %6lld sectors       %9lld      %9lld      %s\n", static_cast<long long>(sectors),
          static_cast<long long>(item.Range.StartOffset), static_cast<long long>(item.Range.EndOffset),
          ContentText(item.Content).c_str());
  }
  for (const SegmentItem& item : SegmentItems)
    if (!item.EndMarked)
      Print("** Item %.4d has no end-of-file mark: it runs to the end of its %d segment(s). **\n", item.Number,
            item.Segments);
  Print("\n");
}

void PrintEntries() {
  Print(" Entry #     mm:ss.ff     Track     Row\n");
  for (std::size_t i = 0; i < EntryPoints.size(); ++i) {
    const EntryPoint& entry = EntryPoints[i];
    Print("    %-3d      ", static_cast<int>(i + 1));
    PrintTime(entry.Sector);
    Print("     %.2d        %d\n", entry.Track, entry.Row);
  }
  Print("\n");
}

}  // namespace

void PrintDataTrackContents() {
  PrintItems();
  if (DiscKind != VideoCdKind::None) PrintEntries();
}
