/*
 * Settles how many bytes a conversion reads and writes per block. Forced sizes win over the
 * caller's stride and default, the outcome is checked, and the four fields in RunSettings are
 * stored only after the checks, since a failed one ends the run.
 */
#include "modes/block_sizes.h"

#include "base/console.h"
#include "base/run_settings.h"
#include "engine/sector_formats.h"

namespace {

// A DAT file holds 2352-byte sectors; a 2336-byte sector gets its sync and
// header back on the way in, any other size has nothing to fill it up with.
void RequireWholeDatSectors(std::uint32_t read, std::uint32_t chunk, std::int64_t write) {
  if (read != RawSectorSize && read != HeaderlessSectorSize)
    Fatal("\nSectors of %u bytes cannot go into a DAT file: it holds sectors of %u bytes, made from sectors of %u or %u "
          "bytes.\n",
          read, RawSectorSize, RawSectorSize, HeaderlessSectorSize);
  if (write != chunk)
    Fatal("\nWrite sector size %lld cannot be used for a DAT file: its sectors are written whole, %u bytes per block "
          "read.\n",
          static_cast<long long>(write), chunk);
}

}  // namespace

void SetBlockSizes(std::uint32_t stride, BlockRule rule, std::uint32_t defaultWriteSize, std::uint32_t subchannelSize) {
  const std::int32_t forcedRead = RunSettings.UserReadSize;
  const std::int32_t forcedWrite = RunSettings.UserWriteSize;
  if (forcedRead < 0 || forcedRead > static_cast<std::int32_t>(ChunkLimit))
    Fatal("\nRead sector size %d is out of range: 1 to %u bytes.\n", forcedRead, ChunkLimit);
  const std::uint32_t read = forcedRead ? static_cast<std::uint32_t>(forcedRead) : stride;
  const std::uint32_t subchannel = forcedRead ? 0 : subchannelSize;
  // As many whole sectors as fit: for 2352, 32705 / 2352 = 13, so a block is 13 * 2352 = 30576
  // bytes.
  const std::uint32_t chunk = rule == BlockRule::OneSector ? read : read * (ChunkLimit / read);
  // Signed and 64 bits wide, so a negative forced size fails the test below instead of turning
  // into a large unsigned one.
  const std::int64_t write = forcedWrite ? std::int64_t{forcedWrite} : std::int64_t{defaultWriteSize ? defaultWriteSize : chunk};
  // The default is tested too: a forced read size of 2048 with a default write size of 2324 ends
  // the run.
  if (write < 1 || write > chunk)
    Fatal("\nWrite sector size %lld is out of range: 1 to %u bytes, the size of one block read.\n",
          static_cast<long long>(write), chunk);
  // Subchannel bytes do not count: a stride of 2448 with 96 of them is judged as 2352.
  if (rule == BlockRule::DatSectors) RequireWholeDatSectors(read - subchannel, chunk, write);
  RunSettings.ReadSectorSize = read;
  RunSettings.ReadSubchannelSize = subchannel;
  RunSettings.ReadChunkSize = chunk;
  RunSettings.WriteChunkSize = static_cast<std::uint32_t>(write);
}

void SetFixedBlockSizes(std::uint32_t size, std::uint32_t writeSize) {
  RunSettings.ReadSectorSize = size;
  RunSettings.ReadSubchannelSize = 0;
  RunSettings.ReadChunkSize = size;
  RunSettings.WriteChunkSize = writeSize;
}
