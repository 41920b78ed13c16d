// raw2mpg, cif2mpg, mpg2mpg, raw2dat and mpg2dat: one input, one output, the
// stream located before the output is created.
#include "base/console.h"
#include "base/run_settings.h"
#include "engine/locator.h"
#include "engine/sector_formats.h"
#include "modes/block_sizes.h"
#include "modes/driver_steps.h"
#include "modes/settings_summary.h"
#include "modes/drivers.h"

namespace {

// The texts and choices that tell one driver from another. The source and destination texts are
// formats with one %s for the file name; notFound is printed as it stands.
struct SingleFileConversion {
  const char* source;
  const char* destination;
  const char* method;
  const char* notFound;
  // Called once the input is open and before the search, so sizes that cannot work end the run
  // with no output created.
  void (*setSizes)();
  // raw2dat copies the whole image, from its first byte, behind a DAT header;
  // the search only makes sure it holds a stream.
  bool copiesWholeImage;
};

// Runs in a fixed order: input, sizes, search, output, copy. Since the output is opened last, a
// missing input or a failed search leaves a file of that name untouched.
void RunSingleFileConversion(const SingleFileConversion& conversion) {
  PrintOpeningLines(conversion.source, conversion.destination, conversion.method);
  PrintSettingsSummary();
  if (!OpenDriverInput()) return;
  RunSettings.InputSize = GetFileSize(InputStream);
  conversion.setSizes();
  RunSettings.InputPosition = 0;

  PrintSearchingLine();
  if (!LocateMpegStart(PackStartCode, RunSettings.InputSize, true)) Fatal("%s", conversion.notFound);
  if (conversion.copiesWholeImage) RunSettings.InputPosition = 0;
  // The search leaves the stream behind the last window it read, so it must be moved back to where
  // the copy starts.
  InputStream.Seek(RunSettings.InputPosition);

  if (!OpenSingleOutput()) return;
  // Has to come before the copy, so that the 44 header bytes lie in front of the first sector.
  if (conversion.copiesWholeImage) OutputStream.Write(DatHeaderTemplate.data(), DatHeaderTemplate.size());
  CopyToEndOfInput();
}

constexpr const char* RawSource = "RAW track image source --> %s\n";
constexpr const char* MpegDestination = "MPEG destination --> %s\n";
constexpr const char* DatDestination = "VCD DAT destination --> %s\n";
constexpr const char* NoStreamInRawImage = "\n\nCould not find MPEG stream in raw image file.\n";

}  // namespace

void ConvertRawToMpeg() {
  RunSingleFileConversion({RawSource, MpegDestination, "Extraction method --> raw2mpg\n", NoStreamInRawImage,
                           [] { SetBlockSizes(RawSectorSize, BlockRule::OneSector, Form2DataSize); }, false});
}

void ConvertCifToMpeg() {
  // Set as if forced by -r and -w, replacing what was given there: SetBlockSizes then reads 2332
  // bytes and writes 2324 per block in place of the 2352-byte stride. The settings summary lists
  // both as user defined.
  RunSettings.UserReadSize = static_cast<std::int32_t>(CifSectorSize);
  RunSettings.UserWriteSize = static_cast<std::int32_t>(Form2DataSize);
  ConvertRawToMpeg();
}

void ConvertMpegToMpeg() {
  // Read and write sizes are equal, so each block is one whole 2324-byte pack with nothing around
  // it.
  RunSettings.UserReadSize = static_cast<std::int32_t>(Form2DataSize);
  RunSettings.UserWriteSize = static_cast<std::int32_t>(Form2DataSize);
  ConvertRawToMpeg();
}

void ConvertRawToDat() {
  // The default write size 0 means the whole block, which the DAT rule demands: 13 sectors, 30576
  // bytes.
  RunSingleFileConversion({RawSource, DatDestination, "Extraction method --> raw2dat\n", NoStreamInRawImage,
                           [] { SetBlockSizes(RawSectorSize, BlockRule::DatSectors, 0); }, true});
}

void ConvertMpegToDat() {
  // Blocks of 2324 bytes are read from the located pack start on, not from the first byte of the
  // file.
  RunSingleFileConversion({"MPEG file source --> %s\n", DatDestination, "Conversion method --> mpg2dat\n",
                           "\n\nCould not find MPEG stream in MPEG file.\n",
                           [] { SetFixedBlockSizes(Form2DataSize, Form2DataSize); }, false});
}
