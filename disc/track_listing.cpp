#include "disc/track_listing.h"

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/track_table.h"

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
    Print("    %d        %.2d:%.2d.%.2d     %.4d bytes/sector    %9ld      %9ld\n", r, row.StartMinutes,
          row.StartSeconds, row.StartFrames, row.SectorSize, static_cast<long>(row.StartOffset),
          static_cast<long>(row.EndOffset));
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
