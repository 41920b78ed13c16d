// Names of the per-track output files.
#pragma once

// OutputName becomes OutputNameTemplate with the two-digit row number put in
// front of the extension of its last path component: clip.mpg gives
// clip02.mpg, out.d/clip.mpg gives out.d/clip02.mpg.
void MakeTrackOutputName(int track);
