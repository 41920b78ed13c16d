// The track listing and the choice of the rows to convert.
#pragma once

void PrintTrackTable();

// Under -items, below the track listing: the segment play items and the
// entry points that ReadDataTrack found, or a line that there are no items.
void PrintDataTrackContents();

// Rows 1 to TrackCount without -track; the row -track names otherwise,
// which must exist.
void SelectTracks();
