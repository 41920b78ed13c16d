#include "engine/copier.h"

#include "base/run_settings.h"
#include "engine/block_read.h"
#include "engine/corrections.h"
#include "engine/dat_synthesis.h"
#include "engine/progress.h"
#include "engine/sector_formats.h"

namespace {

bool WritesDatFile(ConversionMode mode) {
  return mode == ConversionMode::RawToDat || mode == ConversionMode::CueToDat || mode == ConversionMode::MpegToDat;
}

// Whole-sector copies keep every sector as it is: the corrections would
// shift or cut them, so they never run there.
bool CopiesWholeSectors(ConversionMode mode) {
  return mode == ConversionMode::CueToRaw || mode == ConversionMode::CueToDat || mode == ConversionMode::RawToDat;
}

// Where the data of each block goes: plain bytes, or for mpg2dat one DAT
// data sector per 2324 bytes.
class BlockWriter {
 public:
  explicit BlockWriter(bool datSectors) : datSectors_(datSectors) {}
  void Begin() {
    if (datSectors_) WriteDatLeadIn(address_);
  }
  void Write(const std::uint8_t* data, std::uint32_t length) {
    if (!datSectors_) {
      OutputStream.Write(data, length);
      return;
    }
    for (std::uint32_t offset = 0; offset + Form2DataSize <= length; offset += Form2DataSize)
      WriteDatSector(address_, data + offset);
  }

 private:
  bool datSectors_;
  SectorAddress address_;
};

bool FinishOutput() {
  if (WritesDatFile(RunSettings.ConversionMode)) PatchDatHeaderSizes();
  return OutputStream.Close();
}

}  // namespace

bool CopyStream(std::uint64_t end) {
  const ConversionMode mode = RunSettings.ConversionMode;
  const bool corrections = !CopiesWholeSectors(mode);
  ProgressLine progress(end);
  BlockWriter writer(mode == ConversionMode::MpegToDat);

  if (corrections && RunSettings.RemoveBumper && !RunSettings.BumperScanDone) RunBumperPreScan();
  writer.Begin();
  progress.Start();

  const std::uint32_t chunk = RunSettings.ReadChunkSize;
  bool firstBlock = true;
  while (RunSettings.InputPosition + chunk <= end && !OutputStream.WriteFailed()) {
    if (!ReadBlock(chunk)) return FinishOutput();
    if (corrections && RunSettings.FixBlocks) {
      if (firstBlock && FirstBlockNeedsFiller())
        writer.Write(InitialSequenceFiller.data(), InitialSequenceFiller.size());
      firstBlock = false;
      if (TestPack(end) == PackTest::NoFurtherPack) return FinishOutput();
    }
    writer.Write(TransferBuffer, RunSettings.WriteChunkSize);
    progress.Step(RunSettings.InputPosition);
  }

  const std::uint32_t sector = RunSettings.ReadSectorSize;
  while (RunSettings.InputPosition + sector <= end && !OutputStream.WriteFailed()) {
    if (!ReadBlock(sector)) break;
    OutputStream.Write(TransferBuffer, sector);
  }
  return FinishOutput();
}
