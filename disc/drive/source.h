// A disc in a CD drive as a source of sectors: the bytes of the BIN that a
// CUE sheet of the disc would name (its readable sectors in order, 2352
// bytes each, audio little-endian as the drive gives it), read with READ CD
// ahead of the copy on a thread of its own, so that the drive never waits
// for the disk the outputs go to.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disc/drive/drive.h"
#include "engine/hunk_pipeline.h"
#include "engine/sector_source.h"

// Sectors of the disc that follow one another in the BIN.
struct DriveExtent {
  std::int64_t firstSector = 0;
  std::int64_t sectors = 0;
};

// The sector mode of the sectors from `firstSector` on: 0 audio, 1 or 2.
struct DriveTrackMode {
  std::int64_t firstSector = 0;
  std::uint8_t mode = 0;
};

class DriveSource final : public SectorSource {
 public:
  explicit DriveSource(std::unique_ptr<CdDrive> drive);

  CdDrive& Drive() { return *drive_; }

  // What the BIN holds, in its order, and the modes of the tracks. A
  // sector that never reads is given as an empty sector of its track's
  // mode; when a read takes it, with `mend` it is remembered, without it
  // ends the run. Sectors read ahead do not count until then.
  void Describe(std::vector<DriveExtent> extents, std::vector<DriveTrackMode> modes, bool mend);

  std::size_t ReadAt(void* destination, std::size_t length, std::uint64_t offset) override;
  std::uint64_t Size() override { return size_; }
  void ReadAheadTo(std::uint64_t end) override;
  const ByteStream* File() const override { return nullptr; }

  // The disc's sectors given as empty ones, in order.
  std::vector<std::int64_t> MendedSectors();

 private:
  // Reads the BIN's sectors of block `block` into `out`, noting those that
  // do not read. Runs on the reading thread.
  void ReadBlock(std::uint64_t block, std::span<std::uint8_t> out);
  // Mends or reports the unread sectors among the BIN's bytes [begin, end).
  void CheckRead(std::uint64_t begin, std::uint64_t end);
  std::int64_t DiscSectorOf(std::int64_t binSector) const;
  std::uint8_t ModeOf(std::int64_t sector) const;
  const std::uint8_t* BlockData(std::uint64_t block);

  std::unique_ptr<CdDrive> drive_;
  std::vector<DriveExtent> extents_;
  std::vector<DriveTrackMode> modes_;
  bool mend_ = false;
  std::uint64_t size_ = 0;
  std::uint32_t blockBytes_ = 0;
  std::uint64_t current_ = UINT64_MAX;  // the block BlockData gave last
  const std::uint8_t* currentData_ = nullptr;
  std::mutex unreadMutex_;
  // By BIN sector: why the sector did not read.
  std::map<std::int64_t, std::string> unread_;
  std::set<std::int64_t> mended_;  // disc sectors; read again, not counted twice
  // Last: its reading thread uses the members above until it stops.
  std::unique_ptr<HunkPipeline> pipeline_;
};
