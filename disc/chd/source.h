// A CD CHD as a source of sectors: the bytes of the BIN that the CHD's CUE
// sheet would name, made from its hunks as the reads need them. Each
// track's sector data follows the one before (no padding frames, no
// subcode), and audio samples are little-endian, as in a BIN.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/chd/container.h"
#include "engine/background_consumer.h"
#include "engine/hunk_pipeline.h"
#include "engine/sector_source.h"

class ChdSource final : public SectorSource {
 public:
  // `name`: the CHD as the messages name it. With `wholeDisc` the reads
  // will cover the disc, so every hunk is decoded in order, the ones no
  // read needs too, and the data is checked against the SHA-1 the header
  // records.
  ChdSource(std::unique_ptr<ChdFile> file, std::string name, bool wholeDisc);

  std::size_t ReadAt(void* destination, std::size_t length, std::uint64_t offset) override;
  std::uint64_t Size() override { return size_; }
  void ReadAheadTo(std::uint64_t end) override;
  const ByteStream* File() const override { return nullptr; }

  // The first byte of each track's sectors in the BIN; the last entry is
  // the BIN's size.
  const std::vector<std::uint64_t>& TrackStarts() const { return starts_; }

 private:
  // Where the BIN byte at `offset` lies in the logical data, and how many
  // bytes from there on belong to the same sector.
  struct Place {
    std::uint64_t logical;
    std::uint32_t inSector;    // bytes of the sector before it
    std::uint32_t sectorRest;
    bool audio;
  };
  Place PlaceOf(std::uint64_t offset) const;
  // The decoded hunk; a hunk that did not decode ends the run.
  const std::uint8_t* HunkData(std::uint64_t hunk);
  const std::uint8_t* TakeHunk(std::uint64_t hunk);
  // The SHA-1 of the data, taken on a thread of its own as the hunks come.
  struct DataCheck {
    explicit DataCheck(const ChdFile& file);
    ChdRawDataCheck digest;
    BackgroundConsumer hasher;  // feeds `digest`; goes first
  };
  // Hands the hunks up to `last` to the SHA-1 check in order.
  void CheckThrough(std::uint64_t last);
  void CheckHunk(std::uint64_t hunk, const std::uint8_t* data);
  // The disc time of the hunk's first sector that the BIN holds, mm:ss:ff.
  std::string DiscTimeOf(std::uint64_t hunk) const;

  std::unique_ptr<ChdFile> file_;
  std::string name_;
  bool wholeDisc_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t size_ = 0;
  std::uint64_t lastDataHunk_ = 0;
  HunkPipeline pipeline_;
  std::uint64_t current_ = UINT64_MAX;  // the hunk HunkData gave last
  const std::uint8_t* currentData_ = nullptr;
  std::unique_ptr<DataCheck> check_;
  std::uint64_t nextChecked_ = 0;
};
