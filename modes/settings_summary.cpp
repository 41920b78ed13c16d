/*
 * Prints one line for each option in force, taking zero or false as not given, then a blank line
 * that appears even when no option is set.
 */
#include "modes/settings_summary.h"

#include "base/console.h"
#include "base/run_settings.h"

void PrintSettingsSummary() {
  if (RunSettings.FixBlocks) Print("- Fix broken MPEG blocks enabled.\n");
  if (RunSettings.RemoveBumper) Print("- Remove CD-i bumper from file.\n");
  if (RunSettings.UserReadSize)
    Print("- User defined read sector size: %d bytes\n", RunSettings.UserReadSize);
  if (RunSettings.UserWriteSize)
    Print("- User defined write sector size: %d bytes\n", RunSettings.UserWriteSize);
  if (RunSettings.TrackOptionCount) Print("- Selected track #%d\n", RunSettings.FirstTrack);
  Print("\n");
}
