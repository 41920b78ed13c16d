// The simulated drive's answers to MMC command blocks, with the faults a test
// asks for. No system calls: the interposed ioctl hands each SG_IO command
// here and copies the outcome back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/drive/sim_disc.h"

namespace simdrive {

// Sectors first..last that fail `times` commands (each command that reaches
// the first of them counts once), then read; times < 0: never.
struct FailingSectors {
  int first, last;
  int times;
};

struct Faults {
  std::vector<FailingSectors> failing;
  bool noDisc = false;
  int notReadyCommands = 0;   // medium commands answered 2/04/01 before the disc is ready
  int mediumChangedCommands = 0;  // then answered 6/28/00, as after a disc is put in
  int delayMs = 0;            // before each READ CD
  bool qOfNextSector = false; // formatted and raw Q describe lba + 1
  bool fixedSpeed = false;    // SET CD SPEED refused with 5/24/00
};

struct Identity {
  std::string vendor = "SORVSIM", product = "CD-ROM SIM", revision = "1.0";
};

struct Sense {
  std::uint8_t key = 0, asc = 0, ascq = 0;
  int lba = -1;  // the sector a medium error names, in the information field
  bool Good() const { return key == 0; }
};

// The 18 bytes of fixed-format sense data.
void PutFixedSense(const Sense& sense, std::uint8_t* out);

struct Outcome {
  Sense sense;
  std::size_t written = 0;  // data bytes; none when the command failed
};

class Drive {
 public:
  // `disc` may be null with faults.noDisc.
  Drive(std::unique_ptr<Disc> disc, Faults faults, Identity identity);

  // One command block; data goes into `data`, at most `capacity` bytes.
  Outcome Execute(const std::uint8_t* cdb, std::size_t cdbLength, std::uint8_t* data, std::size_t capacity);

  int Speed() const { return speed_; }  // kB/s that SET CD SPEED last asked, 0xFFFF = fastest
  bool HasDisc() const { return !faults_.noDisc; }
  // Counts one medium access against a disc that is still becoming ready.
  bool BecomingReady();
  const Disc* Medium() const { return disc_.get(); }

 private:
  Outcome MediumCheck();
  Outcome Inquiry(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity) const;
  Outcome RequestSense(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity);
  Outcome ReadCapacity(std::uint8_t* data, std::size_t capacity) const;
  Outcome ReadToc(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity) const;
  Outcome ReadCd(int lba, int blocks, std::uint8_t expected, std::uint8_t selection, std::uint8_t subChannel,
                 std::uint8_t* data, std::size_t capacity);
  // Up to `blocks` raw sectors from `lba` on into `into`; how many.
  int ReadSectors(int lba, int blocks, std::uint8_t* into) const;
  void AppendSubChannel(int sector, std::uint8_t subChannel, std::vector<std::uint8_t>& block) const;
  Outcome SetSpeed(const std::uint8_t* cdb);
  // The error, if any, that reading `lba` meets now; counts a failing sector's try.
  Sense ReadFault(int lba);

  std::unique_ptr<Disc> disc_;
  Faults faults_;
  Identity identity_;
  Sense last_;
  int speed_ = 0xFFFF;
  std::vector<std::uint8_t> raw_;  // the sectors of the READ CD in hand
};

// What one block of READ CD returns for `raw` (2352 bytes of a sector of
// `track`): the main-channel fields `selection` (byte 9) asks for, read as
// the `expected` type (byte 1 bits 2-4); nothing and false when the sector is
// not of that type.
bool MainChannelFields(const Track& track, const std::uint8_t* raw, std::uint8_t expected, std::uint8_t selection,
                       std::vector<std::uint8_t>& out);

}  // namespace simdrive
