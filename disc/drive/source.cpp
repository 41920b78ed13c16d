#include "disc/drive/source.h"

#include <algorithm>
#include <cstring>

#include "base/console.h"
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
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(sectors) + perBlock - 1) / perBlock);
  pipeline_ = std::make_unique<HunkPipeline>(
      blocks, blockBytes_, [this](std::uint64_t block, std::span<std::uint8_t> out) { return ReadBlock(block, out); },
      ReadingThreads);
  current_ = UINT64_MAX;
}

std::int64_t DriveSource::DiscSectorOf(std::int64_t binSector) const {
  for (const DriveExtent& extent : extents_) {
    if (binSector < extent.sectors) return extent.firstSector + binSector;
    binSector -= extent.sectors;
  }
  return extents_.empty() ? binSector : extents_.back().firstSector + extents_.back().sectors + binSector;
}

std::uint8_t DriveSource::ModeOf(std::int64_t sector) const {
  std::uint8_t mode = 2;
  for (const DriveTrackMode& track : modes_)
    if (track.firstSector <= sector) mode = track.mode;
  return mode;
}

std::string DriveSource::ReadBlock(std::uint64_t block, std::span<std::uint8_t> out) {
  const std::uint32_t perBlock = blockBytes_ / RawSectorBytes;
  const auto first = static_cast<std::int64_t>(block * perBlock);
  const std::int64_t total = static_cast<std::int64_t>(size_ / RawSectorBytes);
  std::int64_t binSector = first;
  const std::int64_t end = std::min<std::int64_t>(first + perBlock, total);
  while (binSector < end) {
    // The sectors of one extent that the block holds: one run on the disc.
    const std::int64_t sector = DiscSectorOf(binSector);
    std::int64_t run = 1;
    while (binSector + run < end && DiscSectorOf(binSector + run) == sector + run) ++run;
    const std::span<std::uint8_t> piece =
        out.subspan(static_cast<std::size_t>(binSector - first) * RawSectorBytes, static_cast<std::size_t>(run) * RawSectorBytes);
    for (const CdDrive::UnreadSector& unread : drive_->ReadSectors(sector, static_cast<std::uint32_t>(run), piece)) {
      if (!mend_)
        return "sector " + GroupedNumber(unread.sector) + " (disc time " + DiscTimeOf(unread.sector) +
               ") cannot be read (" + unread.reason + ")";
      MakeEmptySector(piece.data() + (unread.sector - sector) * RawSectorBytes, unread.sector, ModeOf(unread.sector));
      std::lock_guard<std::mutex> lock(mendedMutex_);
      mended_.insert(unread.sector);
    }
    binSector += run;
  }
  return "";
}

const std::uint8_t* DriveSource::BlockData(std::uint64_t block) {
  if (block == current_) return currentData_;
  current_ = UINT64_MAX;
  const HunkPipeline::Hunk taken = pipeline_->Take(block);
  if (!taken.problem.empty())
    Fatal("\nError reading the disc!  %s: %s.\n", drive_->Path().c_str(), taken.problem.c_str());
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
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>({length - done, blockBytes_ - inBlock, size_ - at}));
    std::memcpy(out + done, BlockData(at / blockBytes_) + inBlock, piece);
    done += piece;
  }
  return done;
}

void DriveSource::ReadAheadTo(std::uint64_t end) {
  if (end == 0 || size_ == 0) return;
  pipeline_->DecodeAheadThrough((std::min(end, size_) - 1) / blockBytes_);
}

std::vector<std::int64_t> DriveSource::MendedSectors() {
  std::lock_guard<std::mutex> lock(mendedMutex_);
  return {mended_.begin(), mended_.end()};
}
