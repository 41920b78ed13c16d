// Small inputs built inline by the tests: MPEG packs, raw sectors, images.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A 2324-byte MPEG pack: the pack start code, 0x21, then bytes that never
// hold 00 or 01 (so no start code appears by accident) and FF at 48..63, the
// padding that a good first block carries.
Bytes MpegPack(int seed, bool paddedStart = true);

// `count` packs back to back, seeds first..first+count-1.
Bytes MpegStream(int count, int first = 0);

using Quad = std::array<std::uint8_t, 4>;
inline constexpr Quad VideoSubheader{0x01, 0x01, 0x62, 0x0F};

// A raw Mode 2 Form 2 sector of 2352 bytes at sector number `lba`, holding
// `payload` (2324 bytes) behind `subheader` (twice), and `edc`.
Bytes RawSector(int lba, const Bytes& payload, const Quad& subheader = VideoSubheader, const Quad& edc = {});

// A raw Mode 2 sector whose user data holds no MPEG (bytes 0x55).
Bytes EmptyRawSector(int lba);

// Raw sectors from `firstLba` on, one per pack of `stream` (2324 each).
Bytes RawSectorsOf(const Bytes& stream, int firstLba);

// Every raw sector without its 16 bytes of sync and header: the 2336-byte
// sectors of a MODE2/2336 image of the same disc.
Bytes Headerless(const Bytes& bin);

// The user data of consecutive sectors: what raw2mpg makes of a raw image.
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length);

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
