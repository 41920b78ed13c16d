#include "engine/copier.h"

#include <algorithm>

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

// How many bytes a block needs before the end for its written part to lie
// there. A bare stream keeps its final piece, however short; a sector's user
// data needs its WriteChunkSize bytes; whole-sector blocks need the whole
// block, since the tail copies the sectors after the last one.
std::uint32_t LeastBlock(ConversionMode mode) {
  if (mode == ConversionMode::MpegToMpeg || mode == ConversionMode::MpegToDat) return 1;
  if (CopiesWholeSectors(mode)) return RunSettings.ReadChunkSize;
  return RunSettings.WriteChunkSize;
}

enum class Framing {
  Plain,            // the bytes as they are
  Form2Sectors,     // mpg2dat: one DAT data sector per 2324 bytes
  RestoredHeaders,  // 2336-byte sectors into a DAT file: sync and header first
};

Framing FramingOf(ConversionMode mode) {
  if (mode == ConversionMode::MpegToDat) return Framing::Form2Sectors;
  if (WritesDatFile(mode) && RunSettings.ReadSectorSize == HeaderlessSectorSize) return Framing::RestoredHeaders;
  return Framing::Plain;
}

// Where the written part of each block goes.
class BlockWriter {
 public:
  explicit BlockWriter(Framing framing) : framing_(framing) {}
  void Begin() {
    if (framing_ == Framing::Form2Sectors) WriteDatLeadIn(address_);
  }
  // `inputOffset`: where the bytes lie in the input.
  void Write(const std::uint8_t* data, std::uint32_t length, std::uint64_t inputOffset) {
    switch (framing_) {
      case Framing::Plain:
        OutputStream.Write(data, length);
        break;
      case Framing::Form2Sectors:
        for (std::uint32_t offset = 0; offset < length; offset += Form2DataSize)
          WriteDatSector(address_, data + offset, std::min(Form2DataSize, length - offset));
        break;
      case Framing::RestoredHeaders:
        for (std::uint32_t offset = 0; offset + HeaderlessSectorSize <= length; offset += HeaderlessSectorSize) {
          std::uint8_t header[RestoredHeaderSize];
          FrameRestoredHeader(header, (inputOffset + offset) / HeaderlessSectorSize);
          OutputStream.Write(header, sizeof header);
          OutputStream.Write(data + offset, HeaderlessSectorSize);
        }
        break;
    }
  }

 private:
  Framing framing_;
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
  BlockWriter writer(FramingOf(mode));
  std::uint64_t& position = RunSettings.InputPosition;

  if (corrections && RunSettings.RemoveBumper && !RunSettings.BumperScanDone) RunBumperPreScan();
  writer.Begin();
  progress.Start();

  const std::uint32_t least = LeastBlock(mode);
  bool firstBlock = true;
  while (position + least <= end && !OutputStream.WriteFailed()) {
    Block block = ReadBlock(RunSettings.ReadChunkSize, end);
    if (block.length == 0) return FinishOutput();
    if (corrections && RunSettings.FixBlocks) {
      if (firstBlock && FirstBlockNeedsFiller(block))
        writer.Write(InitialSequenceFiller.data(), InitialSequenceFiller.size(), 0);
      firstBlock = false;
      if (!PassesPackTest(block)) {
        block = ReplaceBrokenBlock(end);
        if (block.length == 0) return FinishOutput();
      }
    }
    // A block always ends at InputPosition.
    writer.Write(block.data, std::min(RunSettings.WriteChunkSize, block.length), position - block.length);
    progress.Step(position);
  }

  const std::uint32_t sector = RunSettings.ReadSectorSize;
  while (position + sector <= end && !OutputStream.WriteFailed()) {
    const Block block = ReadBlock(sector, end);
    if (block.length == 0) break;
    writer.Write(block.data, block.length, position - block.length);
  }
  return FinishOutput();
}
