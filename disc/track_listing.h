// The track listing and the choice of the rows to convert.
#pragma once

void PrintTrackTable();

// Rows 1 to TrackCount without -track; the row -track names otherwise,
// which must exist.
void SelectTracks();
