// Making DAT sectors: for mpg2dat the header, 30 empty lead-in sectors and
// one Mode 2 Form 2 sector for each 2324-byte block of the stream; for a
// 2336-byte image the sync and header its sectors lack.
#pragma once

#include <array>
#include <cstdint>

#include "base/run_settings.h"
#include "engine/sector_formats.h"

inline constexpr std::array<std::uint8_t, 8> LeadInSubheader{0x01, 0x00, 0x60, 0x00, 0x01, 0x00, 0x60, 0x00};
inline constexpr std::array<std::uint8_t, 8> DataSubheader{0x01, 0x01, 0x62, 0x0F, 0x01, 0x01, 0x62, 0x0F};
inline constexpr int LeadInSectorCount = 30;

// CD time of the next sector written, 75 frames to the second.
struct SectorAddress {
  std::uint8_t Minute = 0;
  std::uint8_t Second = 8;
  std::uint8_t Frame = 12;
  // One frame on; past 99:59:74 the minute wraps to 00.
  void Advance();
};

std::uint8_t ToBcd(std::uint8_t value);

// Writes the DAT header and the lead-in to OutputStream; `address` starts
// at 00:08:12 and is left at 00:08:42.
void WriteDatLeadIn(SectorAddress& address);

// The UserDataOffset (24) bytes in front of a data sector's payload (sync, address, mode,
// subheaders); advances `address`. Behind the payload follow zeros up to 2324
// bytes and the empty EDC: the first 2328 - length bytes of DataSectorZeros.
void FrameDataSectorHeader(std::uint8_t* header, SectorAddress& address);
extern const std::array<std::uint8_t, Form2DataSize + 4> DataSectorZeros;

// Sync, address and mode of a 2336-byte sector that lies at `discSector`
// of the disc, counted from the program area's start (MSF 00:02:00): the 16
// bytes that make it a 2352-byte sector again.
void FrameRestoredHeader(std::uint8_t* header, std::uint64_t discSector);

// True for the conversions that write DAT files: raw2dat, cue2dat, mpg2dat.
bool WritesDatFile(ConversionMode mode);

// Puts the true RIFF size and data length of the finished file into its
// header. An output that cannot seek keeps the template's sizes.
void PatchDatHeaderSizes();
