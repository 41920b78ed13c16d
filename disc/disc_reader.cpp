#include "disc/disc_reader.h"

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/cue_sheet.h"
#include "disc/track_table.h"

void ReadDisc() { ReadCueSheet(); }

void OpenDiscFile(std::size_t index) {
  const DiscImageFile& file = DiscFiles[index];
  if (InputStream.IsOpen() && InputStream.Name() == file.Path) return;
  if (!InputStream.OpenForReading(file.Path))
    Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", file.Path.c_str());
}

void OpenRowImage(int row) { OpenDiscFile(static_cast<std::size_t>(TrackTable[row].File)); }
