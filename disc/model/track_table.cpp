/*
 * Holds the one shared copy of the tables the readers fill.
 */
#include "disc/model/track_table.h"

std::array<TrackEntry, MaxTrackRows> TrackTable;
std::vector<DiscImageFile> DiscFiles;
std::vector<SegmentItem> SegmentItems;
std::vector<EntryPoint> EntryPoints;
VideoCdKind DiscKind = VideoCdKind::None;
