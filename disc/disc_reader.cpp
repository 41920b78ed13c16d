#include "disc/disc_reader.h"

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/cue_sheet.h"
#include "disc/track_table.h"

void ReadDisc() { ReadCueSheet(); }

void OpenRowImage(int row) {
  const DiscImageFile& file = DiscFiles[static_cast<std::size_t>(TrackTable[row].File)];
  if (InputStream.IsOpen() && InputStream.Name() == file.Path) return;
  if (!InputStream.OpenForReading(file.Path))
    Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", file.Path.c_str());
}
