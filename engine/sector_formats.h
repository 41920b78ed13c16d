// Sector layouts of the files the program reads and writes, and the one
// buffer every block of input passes through.
#pragma once

#include <array>
#include <cstdint>

// One raw CD sector of any mode (BIN images, raw track images, DAT sectors).
inline constexpr std::uint32_t RawSectorSize = 2352;
// A Mode 2 sector without its sync and header (subheaders, data, EDC).
inline constexpr std::uint32_t HeaderlessSectorSize = 2336;
inline constexpr std::uint32_t RestoredHeaderSize = 16;
// One CIF sector: a raw Mode 2 sector without sync, header and EDC.
inline constexpr std::uint32_t CifSectorSize = 2332;
// User data of a Mode 2 Form 2 sector: one Video CD MPEG pack.
inline constexpr std::uint32_t Form2DataSize = 2324;
// User data of a Mode 1 sector.
inline constexpr std::uint32_t Mode1DataSize = 2048;
inline constexpr std::uint32_t DatHeaderSize = 44;
// Upper bound of a multi-sector block.
inline constexpr std::uint32_t ChunkLimit = 32705;
// The copier reads its input in one request per this many bytes (rounded
// down to whole blocks), straight into TransferBuffer.
inline constexpr std::uint32_t ReadWindowSize = 1 << 20;
inline constexpr std::uint32_t TransferBufferSize = ReadWindowSize;

// Offsets inside a raw Mode 2 sector.
inline constexpr std::uint32_t SectorAddressOffset = 12;
inline constexpr std::uint32_t SectorModeOffset = 15;
inline constexpr std::uint32_t SubheaderOffset = 16;
inline constexpr std::uint32_t UserDataOffset = 24;
inline constexpr std::uint32_t EdcOffset = 2348;

using Pattern4 = std::array<std::uint8_t, 4>;

// ISO/IEC 11172-1 pack start code: where the MPEG stream begins.
inline constexpr Pattern4 PackStartCode{0x00, 0x00, 0x01, 0xBA};

inline constexpr std::array<std::uint8_t, 12> SyncPattern{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// RIFF "CDXA" header of a DAT file. Its two size fields are those of a
// 179,590-sector file; the copier puts the true sizes in when it closes.
inline constexpr std::array<std::uint8_t, DatHeaderSize> DatHeaderTemplate{
    0x52, 0x49, 0x46, 0x46,  // "RIFF"
    0x44, 0x3F, 0x2D, 0x19,  // RIFF size
    0x43, 0x44, 0x58, 0x41,  // "CDXA"
    0x66, 0x6D, 0x74, 0x20,  // "fmt "
    0x10, 0x00, 0x00, 0x00,  // chunk length 16
    0x00, 0x00, 0x00, 0x00,  // owner group and user
    0x11, 0x11, 0x58, 0x41,  // XA attributes, "XA"
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // file number, reserved
    0x64, 0x61, 0x74, 0x61,  // "data"
    0x20, 0x3F, 0x2D, 0x19,  // data length
};
inline constexpr std::uint32_t DatRiffSizeOffset = 4;
inline constexpr std::uint32_t DatDataLengthOffset = 40;

// The read window of the copier: its blocks are views into it, and the
// outputs are written from it in place. The locator searches its windows
// from its first byte.
extern std::uint8_t TransferBuffer[TransferBufferSize];
