// Reading what a Video CD keeps in its data track (track 1, index 1): the
// INFO record (INFO.VCD or INFO.SVD) with its segment play items, and the
// ENTRIES record (ENTRIES.VCD or ENTRIES.SVD) with the entry points of its
// movie tracks. The sectors are read through the rows of TrackTable, so
// every image layout that the disc readers take works alike.
#pragma once

// Fills DiscKind, SegmentItems and EntryPoints. A disc that is not a Video
// CD (no known INFO record, or a data track in sectors other than 2352 or
// 2336 bytes) leaves them empty; a Video CD without segments has entry
// points only. Each item ends at its first sector with the end-of-file bit,
// at the latest with its last segment. A record that cannot be right, or an
// item the image does not hold whole, ends the run with a message naming
// the image file.
void ReadDataTrack();
