#include "app/program.h"

#include "app/command_line.h"
#include "base/console.h"
#include "base/run_settings.h"
#include "disc/drive/image.h"
#include "disc/model/track_table.h"
#include "engine/sector_source.h"
#include "modes/drivers.h"

namespace {

void RunConversion(ConversionMode mode) {
  switch (mode) {
    case ConversionMode::CueToRaw: ConvertCueToRaw(); break;
    case ConversionMode::CueToMpeg: ConvertCueToMpeg(); break;
    case ConversionMode::CueToDat: ConvertCueToDat(); break;
    case ConversionMode::RawToMpeg: ConvertRawToMpeg(); break;
    case ConversionMode::RawToDat: ConvertRawToDat(); break;
    case ConversionMode::DatToMpeg: ConvertDatToMpeg(); break;
    case ConversionMode::CifToMpeg: ConvertCifToMpeg(); break;
    case ConversionMode::MpegToMpeg: ConvertMpegToMpeg(); break;
    case ConversionMode::MpegToDat: ConvertMpegToDat(); break;
    // Without a conversion option nothing is converted, and the run goes on to its report.
    case ConversionMode::None: break;
  }
}

void PrintCorrectionReport() {
  if (RunSettings.InitialCorrectionFlag) Print("\xFE initital sequence correction applied.\n");
  if (RunSettings.FixBlocks)
    Print("\xFE %ld MPEG block correction(s) applied.\n\n", static_cast<long>(RunSettings.CorrectionCount));
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  const bool namesComplete = ReadCommandLine(argc, argv);
  if (RunSettings.ToStandardOutput) UseStandardError();
  Print("\n%s\n", "Sorvela v1.5");
  if (!namesComplete) PrintUsage();
  CheckCommandLine();
  Print("\n");
  RunConversion(RunSettings.ConversionMode);
  PrintCorrectionReport();
  // Last, so that it is the line a reader sees at the end.
  ReportUnreadDriveSectors();
  if (RunSettings.FailureReported) return 1;
  return RunSettings.SectorsMended ? 2 : 0;
}

void ResetRunState() {
  CueStream.Close();
  InputStream.Close();
  // An output still open here was not finished: a stopped run keeps the
  // file it would have replaced.
  OutputStream.Abandon();
  RunSettings = RunSettingsRecord{};
  UseStandardOutput();
  // The reads go back to InputStream before a disc's own source goes.
  UseInputSource(nullptr);
  TrackTable = {};
  DiscFiles.clear();
  SegmentItems.clear();
  EntryPoints.clear();
  DiscKind = VideoCdKind::None;
}
