// dat2mpg: both files are opened before the input's RIFF signature is tested.
#include <algorithm>

#include "base/console.h"
#include "base/run_settings.h"
#include "engine/locator.h"
#include "engine/sector_formats.h"
#include "modes/block_sizes.h"
#include "modes/driver_steps.h"
#include "modes/settings_summary.h"
#include "modes/drivers.h"

namespace {

bool HasRiffSignature() {
  const std::size_t got = InputStream.Read(TransferBuffer, DatHeaderSize);
  return got >= 4 && std::equal(DatHeaderTemplate.begin(), DatHeaderTemplate.begin() + 4, TransferBuffer);
}

}  // namespace

void ConvertDatToMpeg() {
  PrintOpeningLines("VCD DAT source --> %s\n", "MPEG destination --> %s\n", "Extraction method --> dat2mpg\n");
  PrintSettingsSummary();
  if (!OpenDriverInput()) return;
  if (!OpenSingleOutput()) return;
  RunSettings.InputSize = GetFileSize(InputStream);
  SetFixedBlockSizes(RawSectorSize, Form2DataSize);
  if (!HasRiffSignature())
    Fatal("\nThis file is not a DAT file or does not have the correct DAT signature.\n");

  // The search runs over the header too; it holds no pack start code.
  RunSettings.InputPosition = 0;
  InputStream.Seek(0);
  PrintSearchingLine();
  if (!LocateMpegStart(PackStartCode, RunSettings.InputSize, true))
    Fatal("\n\nCould not find MPEG stream in DAT file.\n");
  InputStream.Seek(RunSettings.InputPosition);
  CopyToEndOfInput();
}
