#include "engine/block_read.h"

#include <algorithm>

#include "base/run_settings.h"
#include "engine/sector_formats.h"

Block ReadBlock(std::uint32_t length, std::uint64_t end) {
  std::uint64_t& position = RunSettings.InputPosition;
  const auto asked = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, end > position ? end - position : 0));
  const std::size_t got = InputStream.Read(TransferBuffer, asked);
  position += asked;
  if (asked == 0 || got != asked) return {};
  return {TransferBuffer, asked};
}
