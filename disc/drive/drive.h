// A CD drive with a disc in it, spoken to in MMC commands: readiness, the
// drive's name, the table of contents, the Q sub-channel, and reads of raw
// sectors with the retries a damaged disc needs.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/system_file.h"
#include "disc/drive/mmc.h"

// Ends the run for the sector of the drive `path` that would not read:
// "Error reading the disc!  /dev/sr0: sector 12,345 (disc time 02:44.45)
// cannot be read (medium error 03/11/00)."
[[noreturn]] void EndOnUnreadSector(const std::string& path, std::int64_t sector, const std::string& reason);

class CdDrive {
 public:
  // Opens the drive `path` and waits for its disc to be ready. A drive that
  // cannot be opened, holds no disc or does not become ready ends the run
  // with a message that says which.
  explicit CdDrive(std::string path);
  CdDrive(const CdDrive&) = delete;
  CdDrive& operator=(const CdDrive&) = delete;

  const std::string& Path() const { return path_; }
  // "VENDOR PRODUCT", as the drive calls itself.
  const std::string& Name() const { return name_; }
  // The sectors one read command may take.
  std::uint32_t SectorsPerCommand() const { return sectorsPerCommand_; }

  // The full TOC, or the TOC where the drive has none; a disc without a
  // table of contents ends the run.
  DiscToc ReadTableOfContents();

  // The position that Q gives for `sector`, nothing when it cannot be read
  // (`reason` then says why). A drive that answers with the Q of a sector
  // nearby is asked again for the one wanted.
  std::optional<QPosition> ReadQ(std::int64_t sector, std::string& reason);

  struct UnreadSector {
    std::int64_t sector;
    std::string reason;  // "medium error 03/11/00"
  };
  // Reads `count` raw sectors from `sector` into `out` (count x 2352
  // bytes). A read that fails is retried sector by sector, each up to five
  // times, the last ones slower; the sectors that never read are returned,
  // their bytes in `out` left as they were.
  std::vector<UnreadSector> ReadSectors(std::int64_t sector, std::uint32_t count, std::span<std::uint8_t> out);

  // What one command achieved.
  struct Attempt {
    std::uint32_t sectors = 0;  // whole sectors that arrived
    bool answered = false;      // a reply, good or with sense data
    std::optional<Sense> sense;
  };

 private:
  Attempt Send(const CommandBlock& command, std::span<std::uint8_t> data);
  void WaitUntilReady();
  void ReadName();
  std::optional<std::vector<std::uint8_t>> ReadTocData(std::uint8_t format);
  // One sector, retried; the reason when it never read.
  std::optional<std::string> ReadOneSector(std::int64_t sector, std::span<std::uint8_t> out);
  void SetSpeed(std::uint16_t kilobytesPerSecond);

  // Closed however the drive goes, also when opening it ends the run.
  struct Device {
    SystemFile file = NoFile;
    ~Device();
  };

  std::string path_;
  Device device_;
  std::string name_;
  std::uint32_t sectorsPerCommand_ = 1;
  std::mutex mutex_;  // one command at a time
};
