/*
 * Makes the bytes that turn a bare stream or headerless sectors into DAT sectors. For a stream,
 * one SectorAddress runs from WriteDatLeadIn through each FrameDataSectorHeader call, so the
 * lead-in comes first and the sectors follow in output order. Restored headers keep no such state:
 * their address comes from the disc position. PatchDatHeaderSizes runs last, since it takes the
 * sizes from the finished length.
 */
#include "engine/dat_synthesis.h"

#include <algorithm>

#include "base/run_settings.h"
#include "engine/edc.h"
#include "engine/sector_formats.h"

namespace {

using Sector = std::array<std::uint8_t, RawSectorSize>;

// Sector 0 of a disc image lies at 00:02:00 on the disc, behind the
// two-second lead-in.
constexpr std::uint64_t DiscAddressOfImageStart = 150;

// Sync, address and mode: the first 16 bytes of a Mode 2 sector.
void FrameSyncAndAddress(std::uint8_t* header, const SectorAddress& address) {
  std::copy(SyncPattern.begin(), SyncPattern.end(), header);
  header[SectorAddressOffset] = ToBcd(address.Minute);
  header[SectorAddressOffset + 1] = ToBcd(address.Second);
  header[SectorAddressOffset + 2] = ToBcd(address.Frame);
  header[SectorModeOffset] = 0x02;
}

// Sync, address, mode and subheaders: the first 24 bytes of a sector.
void FrameSectorHeader(std::uint8_t* header, const SectorAddress& address, const std::array<std::uint8_t, 8>& subheader) {
  FrameSyncAndAddress(header, address);
  std::copy(subheader.begin(), subheader.end(), header + SubheaderOffset);
}

// Shifting keeps the result independent of the host's byte order: 0x12345678 becomes 78 56 34 12.
void StoreLittleEndian32(std::uint8_t* destination, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) destination[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The size fields hold 32 bits; a larger size is stored as 0xFFFFFFFF instead of wrapping to a
// small one.
std::uint32_t CappedSize(std::uint64_t size) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
}

}  // namespace

// Carries from frame to second to minute: 00:08:74 becomes 00:09:00.
void SectorAddress::Advance() {
  if (++Frame <= 74) return;
  Frame = 0;
  if (++Second <= 59) return;
  Second = 0;
  Minute = static_cast<std::uint8_t>((Minute + 1) % 100);
}

// One decimal digit per nibble, for values up to 99: 42 becomes 0x42.
std::uint8_t ToBcd(std::uint8_t value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

void WriteDatLeadIn(SectorAddress& address) {
  OutputStream.Write(DatHeaderTemplate.data(), DatHeaderTemplate.size());
  address = SectorAddress{};
  Sector sector{};
  FrameSectorHeader(sector.data(), address, LeadInSubheader);
  // The Form 2 EDC covers subheaders and user data only, so it is the same
  // for every lead-in sector.
  StoreLittleEndian32(&sector[EdcOffset], ComputeEdc(&sector[SubheaderOffset], EdcOffset - SubheaderOffset));
  // The lead-in runs from 00:08:12 to 00:08:41, so only the frame byte differs between its
  // sectors.
  for (int k = 0; k < LeadInSectorCount; ++k) {
    sector[SectorAddressOffset + 2] = ToBcd(address.Frame);
    OutputStream.Write(sector.data(), sector.size());
    address.Advance();
  }
}

const std::array<std::uint8_t, Form2DataSize + 4> DataSectorZeros{};

void FrameDataSectorHeader(std::uint8_t* header, SectorAddress& address) {
  FrameSectorHeader(header, address, DataSubheader);
  address.Advance();
}

void FrameRestoredHeader(std::uint8_t* header, std::uint64_t discSector) {
  // Disc sector 0 gives frame 150, or 00:02:00; sector 4500 gives 4650, or 01:02:00.
  const std::uint64_t frames = discSector + DiscAddressOfImageStart;
  const SectorAddress address{static_cast<std::uint8_t>(frames / (60 * 75) % 100),
                              static_cast<std::uint8_t>(frames / 75 % 60), static_cast<std::uint8_t>(frames % 75)};
  FrameSyncAndAddress(header, address);
}

bool WritesDatFile(ConversionMode mode) {
  return mode == ConversionMode::RawToDat || mode == ConversionMode::CueToDat || mode == ConversionMode::MpegToDat;
}

void PatchDatHeaderSizes() {
  if (!OutputStream.Flush()) return;
  const std::uint64_t fileSize = OutputStream.Tell();
  // In a file shorter than the header, the data length below would wrap around.
  if (fileSize < DatHeaderSize) return;
  std::uint8_t field[4];
  // A RIFF size leaves out the 8 bytes of the tag and of the size field itself.
  StoreLittleEndian32(field, CappedSize(fileSize - 8));
  if (!OutputStream.Seek(DatRiffSizeOffset)) return;
  OutputStream.Write(field, sizeof field);
  StoreLittleEndian32(field, CappedSize(fileSize - DatHeaderSize));
  if (!OutputStream.Seek(DatDataLengthOffset)) return;
  OutputStream.Write(field, sizeof field);
  OutputStream.Seek(fileSize);
}
