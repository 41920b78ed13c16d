#include "disc/disc_reader.h"

#include "base/console.h"
#include "base/file_kind.h"
#include "base/run_settings.h"
#include "disc/alcohol_image.h"
#include "disc/chd/container.h"
#include "disc/chd/image.h"
#include "disc/clonecd_image.h"
#include "disc/cue/sheet.h"
#include "disc/discjuggler_image.h"
#include "disc/drive/image.h"
#include "disc/nero_image.h"
#include "disc/toc/image.h"
#include "disc/model/track_table.h"

// The format is told by content, whatever the name's extension: a CHD by
// its signature, a Nero image by the footer at its end, an Alcohol descriptor by its signature, a
// DiscJuggler image by the version word at its end, a CloneCD control file
// by its [CloneCD] section, a cdrdao TOC file by its first keywords; anything
// else is read as a CUE sheet, which reports a file that cannot be opened.
// A CD drive was told and opened before (OpenDiscDrive).
void ReadDisc() {
  if (ReadsDiscDrive()) return ReadDriveDisc();
  RefuseFifo(RunSettings.InputName);
  if (InputStream.OpenForReading(RunSettings.InputName)) {
    if (BeginsWithChdSignature(InputStream)) {
      InputStream.Close();
      return ReadChdImage();
    }
    if (EndsInNeroFooter(InputStream)) return ReadNeroImage();
    if (BeginsWithMediaDescriptor(InputStream)) return ReadAlcoholImage();
    if (EndsInDiscJugglerTrailer(InputStream)) return ReadDiscJugglerImage();
    const bool cloneCd = HoldsCloneCdSection(InputStream);
    const bool toc = !cloneCd && BeginsLikeTocFile(InputStream);
    InputStream.Close();
    if (cloneCd) return ReadCloneCdImage();
    if (toc) return ReadTocImage();
  }
  ReadCueSheet();
}

void OpenDiscFile(std::size_t index) {
  const DiscImageFile& file = DiscFiles[index];
  UseInputSource(file.Source.get());
  // A source that makes the bytes reads no file of its own here.
  if (file.Source && file.Source->File() == nullptr) return;
  if (InputStream.IsOpen() && InputStream.Name() == file.Path) return;
  if (!InputStream.OpenForReading(file.Path))
    Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", file.Path.c_str());
}

void OpenRowImage(int row) { OpenDiscFile(static_cast<std::size_t>(TrackTable[row].File)); }
