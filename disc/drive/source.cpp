/*
 * Serves a disc's sectors as one flat run of bytes, fetched in blocks of as many sectors as the
 * drive takes in one command. Describe fixes the layout and builds the pipeline, which fills
 * blocks through ReadBlock; until then the size is 0 and ReadAt gives nothing. ReadAt copies out
 * of the blocks on the caller's side, then has CheckRead judge the sectors it copied. Both sides
 * share the notes on unread sectors, under one mutex.
 */
#include "disc/drive/source.h"

#include <algorithm>
#include <cstring>

#include "engine/dat_synthesis.h"

namespace {

// The drive takes one command at a time: one thread reads ahead.
constexpr int ReadingThreads = 1;

// An empty sector of `mode` at `sector`: silence, or the sync and header
// of a data sector with nothing in it.
void MakeEmptySector(std::uint8_t* out, std::int64_t sector, std::uint8_t mode) {
  std::memset(out, 0, RawSectorBytes);
  if (mode == 0) return;
  FrameRestoredHeader(out, static_cast<std::uint64_t>(sector));
  // Written after the framing, so that the track's mode stands whatever mode the framing put
  // there.
  out[SectorModeOffset] = mode;
}

}  // namespace

DriveSource::DriveSource(std::unique_ptr<CdDrive> drive) : drive_(std::move(drive)) {}

void DriveSource::Describe(std::vector<DriveExtent> extents, std::vector<DriveTrackMode> modes, bool mend) {
  extents_ = std::move(extents);
  modes_ = std::move(modes);
  mend_ = mend;
  std::int64_t sectors = 0;
  for (const DriveExtent& extent : extents_) sectors += extent.sectors;
  size_ = static_cast<std::uint64_t>(sectors) * RawSectorBytes;
  const std::uint32_t perBlock = drive_->SectorsPerCommand();
  blockBytes_ = perBlock * RawSectorBytes;
  // Rounded up, so 100 sectors at 26 a command make 4 blocks; a disc without sectors still gets
  // one.
  const auto blocks = std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(sectors) + perBlock - 1) / perBlock);
  // Made after the members above are set, since ReadBlock works from them.
  pipeline_ = std::make_unique<HunkPipeline>(
      blocks, blockBytes_,
      [this](std::uint64_t block, std::span<std::uint8_t> out) {
        ReadBlock(block, out);
        return std::string();
      },
      ReadingThreads);
  current_ = UINT64_MAX;
}

// Walks the extents, taking off the length of each one passed: with 100 sectors from 0 and 50 from
// 200, BIN sector 120 is disc sector 220. A number past the end counts on from the last extent, so
// 160 gives 260.
std::int64_t DriveSource::DiscSectorOf(std::int64_t binSector) const {
  for (const DriveExtent& extent : extents_) {
    if (binSector < extent.sectors) return extent.firstSector + binSector;
    binSector -= extent.sectors;
  }
  return extents_.empty() ? binSector : extents_.back().firstSector + extents_.back().sectors + binSector;
}

std::uint8_t DriveSource::ModeOf(std::int64_t sector) const {
  std::uint8_t mode = 2;
  // The last match wins, so the tracks must be in ascending order; a sector before the first
  // counts as mode 2.
  for (const DriveTrackMode& track : modes_)
    if (track.firstSector <= sector) mode = track.mode;
  return mode;
}

void DriveSource::ReadBlock(std::uint64_t block, std::span<std::uint8_t> out) {
  const std::uint32_t perBlock = blockBytes_ / RawSectorBytes;
  const auto first = static_cast<std::int64_t>(block * perBlock);
  const auto end = std::min(first + perBlock, static_cast<std::int64_t>(size_ / RawSectorBytes));
  for (std::int64_t binSector = first; binSector < end;) {
    // The sectors of one extent that the block holds: one run on the disc.
    const std::int64_t sector = DiscSectorOf(binSector);
    // A block that straddles a gap between extents takes several reads of the drive.
    std::int64_t run = 1;
    while (binSector + run < end && DiscSectorOf(binSector + run) == sector + run) ++run;
    const std::span<std::uint8_t> piece = out.subspan(static_cast<std::size_t>(binSector - first) * RawSectorBytes,
                                                      static_cast<std::size_t>(run) * RawSectorBytes);
    for (CdDrive::UnreadSector& unread : drive_->ReadSectors(sector, static_cast<std::uint32_t>(run), piece)) {
      MakeEmptySector(piece.data() + (unread.sector - sector) * RawSectorBytes, unread.sector, ModeOf(unread.sector));
      std::lock_guard<std::mutex> lock(unreadMutex_);
      unread_[binSector + (unread.sector - sector)] = std::move(unread.reason);
    }
    binSector += run;
  }
}

void DriveSource::CheckRead(std::uint64_t begin, std::uint64_t end) {
  std::lock_guard<std::mutex> lock(unreadMutex_);
  // Rounding down includes a sector that the read enters midway.
  const auto first = unread_.lower_bound(static_cast<std::int64_t>(begin / RawSectorBytes));
  for (auto at = first; at != unread_.end() && static_cast<std::uint64_t>(at->first) * RawSectorBytes < end; ++at) {
    const std::int64_t sector = DiscSectorOf(at->first);
    if (!mend_) EndOnUnreadSector(drive_->Path(), sector, at->second);
    mended_.insert(sector);
  }
}

const std::uint8_t* DriveSource::BlockData(std::uint64_t block) {
  if (block == current_) return currentData_;
  // Cleared before Take, so that an exception there leaves no block marked as held.
  current_ = UINT64_MAX;
  const HunkPipeline::Hunk taken = pipeline_->Take(block);
  current_ = block;
  currentData_ = taken.data;
  return currentData_;
}

std::size_t DriveSource::ReadAt(void* destination, std::size_t length, std::uint64_t offset) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::size_t done = 0;
  while (done < length && offset + done < size_) {
    const std::uint64_t at = offset + done;
    const std::uint64_t inBlock = at % blockBytes_;
    // Cut at the request's end, the block's end or the BIN's end, whichever comes first.
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>({length - done, blockBytes_ - inBlock, size_ - at}));
    std::memcpy(out + done, BlockData(at / blockBytes_) + inBlock, piece);
    CheckRead(at, at + piece);
    done += piece;
  }
  return done;
}

void DriveSource::ReadAheadTo(std::uint64_t end) {
  // The end is exclusive, hence the 1 taken off below; from 0 it would wrap around.
  if (end == 0 || size_ == 0) return;
  pipeline_->DecodeAheadThrough((std::min(end, size_) - 1) / blockBytes_);
}

std::vector<std::int64_t> DriveSource::MendedSectors() {
  std::lock_guard<std::mutex> lock(unreadMutex_);
  return {mended_.begin(), mended_.end()};
}
