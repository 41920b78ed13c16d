#include "engine/copier.h"

#include <algorithm>
#include <array>

#include "base/run_settings.h"
#include "engine/block_read.h"
#include "engine/corrections.h"
#include "engine/dat_synthesis.h"
#include "engine/progress.h"
#include "engine/sector_formats.h"
#include "engine/sector_source.h"

namespace {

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
  Plain,              // the bytes as they are
  Form2Sectors,       // mpg2dat: one DAT data sector per 2324 bytes
  RestoredHeaders,    // 2336-byte sectors into a DAT file: sync and header first
  WithoutSubchannel,  // whole sectors, the subchannel data behind each left out
};

// Bytes of each sector read that an output keeps: all but its subchannel data.
std::uint32_t KeptSectorSize() { return RunSettings.ReadSectorSize - RunSettings.ReadSubchannelSize; }

Framing FramingOf(ConversionMode mode) {
  if (mode == ConversionMode::MpegToDat) return Framing::Form2Sectors;
  if (WritesDatFile(mode) && KeptSectorSize() == HeaderlessSectorSize) return Framing::RestoredHeaders;
  if (CopiesWholeSectors(mode) && RunSettings.ReadSubchannelSize > 0) return Framing::WithoutSubchannel;
  return Framing::Plain;
}

// Parts of one gathered write, and the sector headers made for them.
constexpr int GatherLimit = 1024;  // the parts one gathered write of the system takes
constexpr int HeaderLimit = GatherLimit / 2;
WritePart GatherParts[GatherLimit];
std::array<std::uint8_t, UserDataOffset> GatherHeaders[HeaderLimit];

// Where the written part of each block goes: the parts of many blocks are
// gathered, in place, into one write. A part that continues the one before
// it in memory (whole sectors of one window) joins it.
class BlockWriter {
 public:
  explicit BlockWriter(Framing framing)
      : framing_(framing), stride_(RunSettings.ReadSectorSize), kept_(KeptSectorSize()) {}
  void Begin() {
    if (framing_ == Framing::Form2Sectors) WriteDatLeadIn(address_);
  }
  // `inputOffset`: where the bytes lie in the input.
  void Write(const std::uint8_t* data, std::uint32_t length, std::uint64_t inputOffset) {
    switch (framing_) {
      case Framing::Plain:
        Add(data, length);
        break;
      case Framing::Form2Sectors:
        for (std::uint32_t offset = 0; offset < length; offset += Form2DataSize) {
          const std::uint32_t piece = std::min(Form2DataSize, length - offset);
          FrameDataSectorHeader(NextHeader(3), address_);
          Add(data + offset, piece);
          Add(DataSectorZeros.data(), DataSectorZeros.size() - piece);
        }
        break;
      case Framing::RestoredHeaders:
        for (std::uint32_t offset = 0; offset + kept_ <= length; offset += stride_) {
          FrameRestoredHeader(NextHeader(2), DiscSectorAt(inputOffset + offset));
          Add(data + offset, kept_);
        }
        break;
      case Framing::WithoutSubchannel:
        for (std::uint32_t offset = 0; offset < length; offset += stride_) Add(data + offset, std::min(kept_, length - offset));
        break;
    }
  }
  // Writes what was gathered; needed before the memory it lies in changes.
  void Flush() {
    if (parts_ > 0) OutputStream.WriteGathered(GatherParts, parts_);
    parts_ = 0;
    headers_ = 0;
  }

 private:
  std::uint64_t DiscSectorAt(std::uint64_t inputOffset) const {
    return static_cast<std::uint64_t>(RunSettings.RowStartSector) + (inputOffset - RunSettings.RowStartOffset) / stride_;
  }
  // Room for a header and the `parts` of one sector, the header the first.
  std::uint8_t* NextHeader(int parts) {
    if (parts_ + parts > GatherLimit || headers_ == HeaderLimit) Flush();
    std::uint8_t* header = GatherHeaders[headers_++].data();
    Add(header, framing_ == Framing::RestoredHeaders ? RestoredHeaderSize : UserDataOffset);
    return header;
  }
  void Add(const std::uint8_t* data, std::size_t length) {
    if (length == 0) return;
    if (parts_ > 0) {
      WritePart& last = GatherParts[parts_ - 1];
      if (static_cast<const std::uint8_t*>(last.data) + last.length == data) {
        last.length += length;
        return;
      }
    }
    if (parts_ == GatherLimit) Flush();
    GatherParts[parts_++] = {data, length};
  }

  Framing framing_;
  std::uint32_t stride_;  // bytes per sector read
  std::uint32_t kept_;    // of them, the bytes written
  SectorAddress address_;
  int parts_ = 0;
  int headers_ = 0;
};

// When every block goes to the output whole and unchanged (whole-sector
// copies, and mpg2mpg without corrections) and the input is a file as it
// lies, the kernel copies the bytes between the two files where it can, in pieces of this many blocks, so that
// the progress line moves as it would block by block.
constexpr std::uint64_t KernelCopyBlocks = 256;

bool CopiesInKernel(ConversionMode mode) {
  const bool corrected = !CopiesWholeSectors(mode) && RunSettings.FixBlocks;
  return !corrected && FramingOf(mode) == Framing::Plain && RunSettings.WriteChunkSize == RunSettings.ReadChunkSize &&
         InputSource().File() != nullptr;
}

enum class KernelCopyEnd { Done, InputEnded, Refused };

// Copies by the kernel what the loops below would copy from InputPosition up
// to `end`: the whole sectors, or a bare stream's bytes to the very end;
// InputPosition moves past what was copied. Refused when the kernel cannot
// copy between these files; the caller copies the rest itself.
KernelCopyEnd CopyBlocksInKernel(std::uint64_t end, ProgressLine& progress) {
  std::uint64_t& position = RunSettings.InputPosition;
  const std::uint32_t chunk = RunSettings.ReadChunkSize;
  const std::uint32_t sector = RunSettings.ReadSectorSize;
  if (position >= end) return KernelCopyEnd::Done;
  const bool toTheEnd = LeastBlock(RunSettings.ConversionMode) == 1;
  const std::uint64_t sectorsEnd = toTheEnd ? end : position + (end - position) / sector * sector;
  // The progress steps come where the blocks would end; a bare stream's last
  // block is cut at the end.
  const std::uint64_t blocksEnd = toTheEnd ? end : position + (end - position) / chunk * chunk;
  std::uint64_t nextBlockEnd = position + chunk;
  while (position < sectorsEnd && !OutputStream.WriteFailed()) {
    const std::uint64_t piece = std::min(KernelCopyBlocks * chunk, sectorsEnd - position);
    const KernelCopy copy = OutputStream.CopyFrom(*InputSource().File(), position, piece);
    position += copy.copied;
    for (; nextBlockEnd < blocksEnd + chunk && std::min(nextBlockEnd, blocksEnd) <= position; nextBlockEnd += chunk)
      progress.Step(std::min(nextBlockEnd, blocksEnd));
    if (copy.refused) return KernelCopyEnd::Refused;
    if (copy.copied < piece && !OutputStream.WriteFailed()) return KernelCopyEnd::InputEnded;
  }
  return KernelCopyEnd::Done;
}

bool FinishOutput(BlockWriter& writer) {
  writer.Flush();
  InputStream.Seek(RunSettings.InputPosition);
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
  DiscardReadWindow();
  writer.Begin();
  progress.Start();

  if (CopiesInKernel(mode)) {
    const KernelCopyEnd copied = CopyBlocksInKernel(end, progress);
    if (copied != KernelCopyEnd::Refused) return FinishOutput(writer);
  }

  const std::uint32_t chunk = RunSettings.ReadChunkSize;
  const std::uint32_t least = LeastBlock(mode);
  bool firstBlock = true;
  while (position + least <= end && !OutputStream.WriteFailed()) {
    if (!ReadWindowHolds(chunk, end)) writer.Flush();
    Block block = ReadBlock(chunk, end);
    if (block.length == 0) return FinishOutput(writer);
    if (corrections && RunSettings.FixBlocks) {
      if (firstBlock && FirstBlockNeedsFiller(block))
        writer.Write(InitialSequenceFiller.data(), InitialSequenceFiller.size(), 0);
      firstBlock = false;
      if (!PassesPackTest(block)) {
        writer.Flush();
        block = ReplaceBrokenBlock(end);
        if (block.length == 0) return FinishOutput(writer);
      }
    }
    // A block always ends at InputPosition.
    writer.Write(block.data, std::min(RunSettings.WriteChunkSize, block.length), position - block.length);
    progress.Step(position);
  }

  const std::uint32_t sector = RunSettings.ReadSectorSize;
  while (position + sector <= end && !OutputStream.WriteFailed()) {
    if (!ReadWindowHolds(sector, end)) writer.Flush();
    const Block block = ReadBlock(sector, end);
    if (block.length == 0) break;
    writer.Write(block.data, block.length, position - block.length);
  }
  return FinishOutput(writer);
}
