#include "engine/block_read.h"

#include "base/run_settings.h"
#include "engine/sector_formats.h"

bool ReadBlock(std::uint32_t length) {
  const std::size_t got = InputStream.Read(TransferBuffer, length);
  RunSettings.InputPosition += length;
  return got == length;
}
