// cue2raw, cue2dat and cue2mpg: every selected row of a CUE sheet into a
// file of its own, and under -items every segment play item of the disc.
#include <cstdio>
#include <string>

#include "base/console.h"
#include "base/run_settings.h"
#include "disc/data_track.h"
#include "disc/disc_reader.h"
#include "disc/drive/image.h"
#include "disc/model/track_listing.h"
#include "disc/model/row_addresses.h"
#include "disc/model/track_names.h"
#include "disc/model/track_table.h"
#include "engine/copier.h"
#include "engine/locator.h"
#include "engine/sector_formats.h"
#include "engine/sector_source.h"
#include "modes/block_sizes.h"
#include "modes/driver_steps.h"
#include "modes/drivers.h"
#include "modes/settings_summary.h"

namespace {

enum class TrackOutput { RawSectors, DatFile, MpegStream };

struct CueConversion {
  const char* destination;
  const char* method;
  const char* closing;
  TrackOutput output;
};

// A row's blocks are its strides in the file: each sector and the
// subchannel data stored behind it, which the copier leaves out.
void SetTrackBlockSizes(const TrackEntry& row, TrackOutput output) {
  const auto stride = static_cast<std::uint32_t>(row.SectorStride());
  const auto subchannel = static_cast<std::uint32_t>(row.SubchannelSize);
  if (output == TrackOutput::MpegStream)
    SetBlockSizes(stride, BlockRule::OneSector, Form2DataSize, subchannel);
  else
    SetBlockSizes(stride, output == TrackOutput::DatFile ? BlockRule::DatSectors : BlockRule::WholeSectors, 0,
                  subchannel);
}

// Every selected row's and item's sizes are settled before the first file is
// created, so a size that cannot work stops the run with nothing written.
void CheckTrackBlockSizes(TrackOutput output) {
  for (int t = RunSettings.FirstTrack; t <= RunSettings.LastTrack; ++t) SetTrackBlockSizes(TrackTable[t], output);
  for (const SegmentItem& item : SegmentItems) SetTrackBlockSizes(item.Range, output);
}

// cue2dat copies whole tracks; the search only makes sure that the disc holds
// a stream, in any of its files, each searched over all its sector data.
bool FileHoldsStream(std::size_t file) {
  OpenDiscFile(file);
  RunSettings.InputSize = DiscFiles[file].Size;
  InputSource().ReadAheadTo(RunSettings.InputSize);
  RunSettings.InputPosition = 0;
  InputStream.Seek(0);
  return LocateMpegStart(PackStartCode, RunSettings.InputSize, true);
}

void RequireStreamInDisc() {
  PrintSearchingLine();
  for (std::size_t file = 0; file < DiscFiles.size(); ++file)
    if (FileHoldsStream(file)) return;
  Fatal("\n\nCould not find MPEG stream in BIN file.\n");
}

// Copies `row`, a track or an item called `name` on the console, into the
// open OutputStream; false when it could not be written. Under cue2mpg a
// row without a stream leaves its file empty.
bool CopyRow(const TrackEntry& row, const char* name, TrackOutput output) {
  const auto end = static_cast<std::uint64_t>(row.EndOffset);
  SetTrackBlockSizes(row, output);
  OpenDiscFile(static_cast<std::size_t>(row.File));
  InputSource().ReadAheadTo(end);
  RunSettings.RowStartOffset = static_cast<std::uint64_t>(row.StartOffset);
  RunSettings.RowStartSector = RowTime(row);
  RunSettings.InputPosition = static_cast<std::uint64_t>(row.StartOffset);
  InputStream.Seek(RunSettings.InputPosition);
  if (output == TrackOutput::MpegStream) {
    Print("\xFE                 %s -> searching \r", name);
    if (!LocateMpegStart(PackStartCode, end, true)) return OutputStream.Close();
    InputStream.Seek(RunSettings.InputPosition);
  }
  Print("\xFE                 %s -> writing...\r", name);
  if (output == TrackOutput::DatFile) OutputStream.Write(DatHeaderTemplate.data(), DatHeaderTemplate.size());
  return CopyStream(end);
}

// Opens the output under OutputName and copies `row` into it; a file that
// cannot be written is reported and the run goes on with the next one.
void WriteRow(const TrackEntry& row, const char* name, TrackOutput output) {
  if (OpenDriverOutput() && CopyRow(row, name, output)) return;
  Print("\xFE ERROR: could not write %s       \n", name);
  RunSettings.FailureReported = true;
}

void WriteItems(TrackOutput output) {
  for (const SegmentItem& item : SegmentItems) {
    char name[32];
    std::snprintf(name, sizeof name, "Item %.4d", item.Number);
    MakeItemOutputName(item.Number);
    WriteRow(item.Range, name, output);
  }
}

void RunCueConversion(const CueConversion& conversion) {
  const std::string drive = OpenDiscDrive();
  PrintOpeningLines("CUE source --> %s\n", conversion.destination, conversion.method,
                    drive.empty() ? RunSettings.InputName : drive);
  ReadDisc();
  PrintSettingsSummary();
  PrintTrackTable();
  if (RunSettings.ExtractItems) {
    ReadDataTrack();
    PrintDataTrackContents();
  }
  SelectTracks();
  RunSettings.OutputNameTemplate = RunSettings.OutputName;
  CheckTrackBlockSizes(conversion.output);
  if (conversion.output == TrackOutput::DatFile) RequireStreamInDisc();

  const bool namePerTrack = RunSettings.LastTrack > 1 && RunSettings.TrackOptionCount == 0;
  for (int t = RunSettings.FirstTrack; t <= RunSettings.LastTrack; ++t) {
    if (namePerTrack) MakeTrackOutputName(t);
    char name[32];
    std::snprintf(name, sizeof name, "Track %d", t);
    WriteRow(TrackTable[t], name, conversion.output);
  }
  WriteItems(conversion.output);
  Print("%s", conversion.closing);
  InputStream.Close();
}

}  // namespace

void ConvertCueToRaw() {
  RunCueConversion({"RAW image destination --> %s\n", "Extraction method --> cue2raw\n",
                    "\n\xFE completed. Track(s) written.\n\n", TrackOutput::RawSectors});
}

void ConvertCueToDat() {
  RunCueConversion({"VCD DAT destination --> %s\n", "Extraction method --> cue2dat\n",
                    "\xFE completed. Track(s) written.\n\n", TrackOutput::DatFile});
}

void ConvertCueToMpeg() {
  RunCueConversion({"MPEG destination --> %s\n", "Extraction method --> cue2mpg\n",
                    "\xFE completed. Track(s) written.\n\n", TrackOutput::MpegStream});
}
