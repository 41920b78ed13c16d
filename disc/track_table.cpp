/*
 * Defines the shared storage for the track rows and image files.
 */
#include "disc/track_table.h"

std::array<TrackEntry, MaxTrackRows> TrackTable;
std::vector<DiscImageFile> DiscFiles;
