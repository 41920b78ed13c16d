/*
 * Skips a leading bumper, tests the first block for padding and replaces blocks that fail the pack
 * test. The pre-scan settles the start position before the copy; the other routines work on blocks
 * already read. Both searches go through LocateMpegStart, which moves RunSettings.InputPosition
 * itself, so their callers depend on where it leaves that position.
 */
#include "engine/corrections.h"

#include <algorithm>
#include <initializer_list>

#include "base/console.h"
#include "base/run_settings.h"
#include "engine/block_read.h"
#include "engine/locator.h"
#include "engine/sector_source.h"

namespace {

class FillerBuilder {
 public:
  constexpr void Bytes(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) filler_[size_++] = b;
  }
  constexpr void Repeat(std::uint8_t value, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) filler_[size_++] = value;
  }
  constexpr std::uint32_t Size() const { return size_; }
  constexpr std::array<std::uint8_t, InitialSequenceFillerSize> Filler() const { return filler_; }

 private:
  std::array<std::uint8_t, InitialSequenceFillerSize> filler_{};
  std::uint32_t size_ = 0;
};

// Pack headers carry the mux rate 3528 and a system clock reference that
// grows by 1200 ticks (one 75th of a second) from pack to pack.
constexpr std::array<std::uint8_t, InitialSequenceFillerSize> MakeInitialSequenceFiller() {
  FillerBuilder b;
  b.Bytes({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x09, 0x80, 0x1B, 0x91});  // SCR 4
  b.Bytes({0x00, 0x00, 0x01, 0xBB, 0x00, 0x09, 0x80, 0x1B, 0x91, 0x01, 0xE1, 0xFF, 0xE0, 0xE0, 0x2E});
  // The packet length 0x08F3 is 2291: the 0x0F and the 2290 fill bytes. Change them together, here
  // and in the packs below.
  b.Bytes({0x00, 0x00, 0x01, 0xBE, 0x08, 0xF3, 0x0F});
  b.Repeat(0xFF, 2290);
  b.Bytes({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x09, 0x69, 0x80, 0x1B, 0x91});  // SCR 1204
  b.Bytes({0x00, 0x00, 0x01, 0xBB, 0x00, 0x09, 0x80, 0x1B, 0x91, 0x05, 0xE0, 0xFF, 0xC0, 0xC0, 0x20});
  b.Bytes({0x00, 0x00, 0x01, 0xBE, 0x08, 0xDF, 0x0F});
  b.Repeat(0xFF, 2270);
  b.Bytes({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x12, 0xC9, 0x80, 0x1B, 0x91});  // SCR 2404
  b.Bytes({0x00, 0x00, 0x01, 0xBE, 0x08, 0xFE, 0xFF, 0x0F});
  b.Repeat(0xFF, 2300);
  b.Bytes({0x00, 0x00, 0x01, 0xB9});
  b.Bytes({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x1C, 0x29, 0x80, 0x1B, 0x91});  // SCR 3604
  b.Bytes({0x00, 0x00, 0x01, 0xBE, 0x08, 0xEA, 0xFF, 0x0F});
  b.Repeat(0xFF, 2280);
  b.Bytes({0x00, 0x00, 0x01, 0xB9});
  b.Repeat(0x00, 40);
  // Reaching a throw in constant evaluation stops the build. The four parts take 2324, 2304, 2324
  // and 2344 bytes, 9296 in all.
  if (b.Size() != InitialSequenceFillerSize) throw "initial sequence filler has the wrong length";
  return b.Filler();
}

// Bytes 48 to 63 of a first block laid out like the filler's first pack.
constexpr std::uint32_t PaddingTestStart = 48;
// Exclusive end. The filler's first pack has 12 + 15 + 7 = 34 bytes before its 0xFF fill, so the
// tested range lies inside it.
constexpr std::uint32_t PaddingTestEnd = 64;

}  // namespace

constexpr std::array<std::uint8_t, InitialSequenceFillerSize> InitialSequenceFiller = MakeInitialSequenceFiller();

// A failed search can still move the position, so the end of the last code found is kept and
// restored. With codes at 1000 and 5000 the position becomes 1004, then 5004, and is set back to
// 5004 after the third search fails.
void RunBumperPreScan() {
  std::uint64_t& position = RunSettings.InputPosition;
  const std::uint64_t start = position;
  const std::uint64_t limit = std::min(InputSource().Size(), BumperScanLimit);
  Print("\r\xFE pre-scanning\r");
  InputStream.Seek(position);
  std::uint64_t lastEnd = 0;
  while (LocateMpegStart(StreamEndCode, limit, false)) {
    position += StreamEndCode.size();
    lastEnd = position;
    InputStream.Seek(position);
  }
  if (lastEnd != 0) {
    position = lastEnd;
    ++RunSettings.BumperScanDone;
  } else {
    position = start;
  }
  InputStream.Seek(position);
}

// A block shorter than 64 bytes counts as unpadded. A padded one leaves the flag clear, so the
// next copy tests again.
bool FirstBlockNeedsFiller(const Block& block) {
  if (!RunSettings.InitialCorrectionFlag) {
    const bool padded = block.length >= PaddingTestEnd &&
                        std::all_of(block.data + PaddingTestStart, block.data + PaddingTestEnd,
                                    [](std::uint8_t b) { return b == 0xFF; });
    if (!padded) RunSettings.InitialCorrectionFlag = 1;
  }
  return RunSettings.InitialCorrectionFlag != 0;
}

bool PassesPackTest(const Block& block) {
  const std::uint8_t* b = block.data;
  return block.length > 4 && (b[2] == 0x01 || b[3] == 0xBA || b[4] == 0x21);
}

Block ReplaceBrokenBlock(std::uint64_t end) {
  ++RunSettings.CorrectionCount;
  // Held at 0 because the unsigned subtraction would otherwise wrap to a huge limit when `end` is
  // below one sector.
  const std::uint64_t searchLimit = end >= RunSettings.ReadSectorSize ? end - RunSettings.ReadSectorSize : 0;
  // The copier reads past the stream; the search reads through it.
  InputStream.Seek(RunSettings.InputPosition);
  const bool found = LocateMpegStart(PackStartCode, searchLimit, true);
  // Comes before the early return, since a failed search may have overwritten TransferBuffer too.
  DiscardReadWindow();
  if (!found) return {};
  return ReadBlock(RunSettings.ReadChunkSize, end);
}
