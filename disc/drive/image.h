// Reading the disc in a CD drive as the CUE sheet and BIN of the same disc:
// the rows of the table of contents and of the Q sub-channel, the offsets
// those of the BIN, whose bytes a DriveSource reads from the disc.
#pragma once

#include <string>

// When InputName names a CD drive: opens it, waits for its disc and returns
// how the listing names it, "/dev/sr0 (drive: VENDOR PRODUCT)"; "" for any
// other input. A drive without a disc, one that cannot be opened, and a
// device that is no CD drive end the run with a message that says so.
std::string OpenDiscDrive();

// True once OpenDiscDrive opened a drive.
bool ReadsDiscDrive();

// Reads the disc in the drive OpenDiscDrive opened into DiscFiles and
// TrackTable: a row for each track's pregap, its index 1 and each index
// point beyond, each running to where the next row begins.
void ReadDriveDisc();

// After the conversion: reports the sectors the drive would not give (under
// -fix they were given as empty sectors), by disc time and in ranges, and
// marks the run as written with sectors missing.
void ReportUnreadDriveSectors();
