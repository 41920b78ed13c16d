/*
 * Serves the input as views into one window, refilled from InputSource only when the next block
 * does not lie in it whole. InputPosition is the shared cursor: ReadBlock advances it, while
 * ReadWindowHolds only looks, so that a caller can write out the views it still holds before a
 * refill overwrites them.
 */
#include "engine/block_read.h"

#include <algorithm>

#include "base/run_settings.h"
#include "engine/sector_formats.h"
#include "engine/sector_source.h"

namespace {

// TransferBuffer holds the input's bytes [WindowStart, WindowStart + WindowLength).
std::uint64_t WindowStart = 0;
std::uint32_t WindowLength = 0;

std::uint32_t BytesAsked(std::uint32_t length, std::uint64_t end) {
  const std::uint64_t position = RunSettings.InputPosition;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(length, end > position ? end - position : 0));
}

}  // namespace

void DiscardReadWindow() { WindowLength = 0; }

bool ReadWindowHolds(std::uint32_t length, std::uint64_t end) {
  const std::uint64_t position = RunSettings.InputPosition;
  return position >= WindowStart && position + BytesAsked(length, end) <= WindowStart + WindowLength;
}

Block ReadBlock(std::uint32_t length, std::uint64_t end) {
  std::uint64_t& position = RunSettings.InputPosition;
  const std::uint32_t asked = BytesAsked(length, end);
  if (asked == 0) return {};
  if (!ReadWindowHolds(length, end)) {
    // `asked` above 0 implies a `length` above 0, so the division is defined. A window of 10000
    // bytes would take 4 blocks of 2352, 9408 bytes.
    const std::uint32_t wholeBlocks = ReadWindowSize / length * length;
    const auto fill = static_cast<std::uint32_t>(std::min<std::uint64_t>(wholeBlocks, end - position));
    WindowStart = position;
    WindowLength = static_cast<std::uint32_t>(InputSource().ReadAt(TransferBuffer, fill, position));
  }
  const std::uint64_t offset = position - WindowStart;
  position += asked;
  if (offset + asked > WindowLength) return {};
  return {TransferBuffer + offset, asked};
}
