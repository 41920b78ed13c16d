// Names of the per-track and per-item output files.
#pragma once

// OutputName becomes OutputNameTemplate with the two-digit row number put in
// front of the extension of its last path component: clip.mpg gives
// clip02.mpg, out.d/clip.mpg gives out.d/clip02.mpg.
void MakeTrackOutputName(int track);

// The same with "-item" and the item's four-digit number: clip.mpg gives
// clip-item0003.mpg for item 3.
void MakeItemOutputName(int item);
