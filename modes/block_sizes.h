// Choosing the read and write sizes of a conversion, and refusing those that
// cannot work.
#pragma once

#include <cstdint>

enum class BlockRule {
  OneSector,     // each block is one sector, cut down to its user data
  WholeSectors,  // each block is as many whole sectors as ChunkLimit allows
  DatSectors,    // whole sectors as above, each written whole into a DAT file
};

// Sets ReadSectorSize, ReadSubchannelSize, ReadChunkSize and WriteChunkSize
// from the stride of the input's sectors (`subchannelSize` of them the
// subchannel data behind each sector), the forced -r and -w sizes where
// given, and the default write size (0: the whole block). A forced read size
// takes the bytes as they lie, subchannel or not. A forced read size outside
// 1 to 32705, or a write size larger than the block read, ends the run; so
// do, for a DAT file, sectors other than 2352 or 2336 bytes and a write size
// that would cut its sectors.
void SetBlockSizes(std::uint32_t stride, BlockRule rule, std::uint32_t defaultWriteSize,
                   std::uint32_t subchannelSize = 0);

// For the conversions whose sizes are fixed; -r and -w do not apply.
void SetFixedBlockSizes(std::uint32_t size, std::uint32_t writeSize);
