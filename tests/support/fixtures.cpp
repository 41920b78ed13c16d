/*
 * Builds the byte buffers the tests work with, in layers: patterned packs are joined into streams,
 * streams are cut into payloads, and RawSector wraps each payload into a 2352-byte sector. The
 * bytes depend on the arguments alone, so a test can build the same data again to compare against.
 * WriteFile and ReadFile throw when they cannot do their work, which stops a test at the cause.
 */
#include "tests/support/fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Two decimal digits, one per nibble, for 0 to 99: 59 gives 5 << 4 | 9 = 0x59.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

Bytes MpegPack(int seed, bool paddedStart) {
  Bytes pack(2324);
  // The remainder is 0 to 249, so the pattern stays within 2 and 251; seed 1 starts at 9.
  for (std::size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<std::uint8_t>(2 + (seed * 7 + i) % 250);
  pack[0] = 0x00;
  pack[1] = 0x00;
  pack[2] = 0x01;
  pack[3] = 0xBA;
  pack[4] = 0x21;
  // The pattern itself stops at 251, so without this step no byte at 48..63 is FF.
  if (paddedStart)
    for (int i = 48; i < 64; ++i) pack[i] = 0xFF;
  return pack;
}

Bytes MpegStream(int count, int first) {
  Bytes stream;
  for (int i = 0; i < count; ++i) {
    Bytes pack = MpegPack(first + i);
    stream.insert(stream.end(), pack.begin(), pack.end());
  }
  return stream;
}

Bytes RawSector(int lba, const Bytes& payload, const Quad& subheader, const Quad& edc) {
  if (payload.size() != 2324) throw std::invalid_argument("payload must be 2324 bytes");
  Bytes sector(2352, 0x00);
  for (int i = 1; i <= 10; ++i) sector[i] = 0xFF;
  // Minute, second and frame at 75 frames a second: sector 4650 gives 01 02 00.
  sector[12] = Bcd(lba / 4500 % 100);
  sector[13] = Bcd(lba / 75 % 60);
  sector[14] = Bcd(lba % 75);
  sector[15] = 0x02;
  // Both subheader copies fill 16..23, the payload 24..2347 and `edc` the last four bytes.
  for (int i = 0; i < 8; ++i) sector[16 + i] = subheader[i % 4];
  std::copy(payload.begin(), payload.end(), sector.begin() + 24);
  std::copy(edc.begin(), edc.end(), sector.begin() + 2348);
  return sector;
}

Bytes EmptyRawSector(int lba) { return RawSector(lba, Bytes(2324, 0x55)); }

Bytes RawSectorsOf(const Bytes& stream, int firstLba) {
  Bytes image;
  // A remainder shorter than a pack makes no sector: 5000 bytes give two, and 352 are left out.
  for (std::size_t offset = 0; offset + 2324 <= stream.size(); offset += 2324) {
    Bytes sector = RawSector(firstLba++, Slice(stream, offset, 2324));
    image.insert(image.end(), sector.begin(), sector.end());
  }
  return image;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
  if (offset > bytes.size()) return {};
  // The check above keeps this subtraction from wrapping. Of 10 bytes, offset 8 and length 5 give
  // the last 2.
  length = std::min(length, bytes.size() - offset);
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code failed;
  return std::filesystem::exists(path, failed);
}

Bytes Headerless(const Bytes& bin) {
  Bytes blocks;
  for (std::size_t at = 0; at + 2352 <= bin.size(); at += 2352)
    blocks.insert(blocks.end(), bin.begin() + static_cast<std::ptrdiff_t>(at + 16),
                  bin.begin() + static_cast<std::ptrdiff_t>(at + 2352));
  return blocks;
}
