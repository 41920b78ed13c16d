// ReadDisc on Nero images: the input is a chunk chain put behind 40 sectors
// of data with a footer, or a whole file; then the listing and the selection.
#include <cstring>
#include <vector>

#include "tests/fuzz/disc_image_checks.h"

namespace {

constexpr std::size_t DataSize = 40 * 2352;

// 40 raw sectors with their sync pattern and a pack at the user data.
std::vector<std::uint8_t> SectorData() {
  std::vector<std::uint8_t> data(DataSize, 0x55);
  for (std::size_t at = 0; at < DataSize; at += 2352) {
    std::memset(&data[at], 0xFF, 12);
    data[at] = data[at + 11] = 0x00;
    const std::uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x21};
    std::memcpy(&data[at + 24], pack, sizeof pack);
  }
  return data;
}

void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// First byte 0: the rest is the whole file. 1: chunks behind the data with
// a NERO footer; 2 (or more): with a NER5 footer.
std::vector<std::uint8_t> ImageOf(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data[0] == 0) return std::vector<std::uint8_t>(data + (size ? 1 : 0), data + size);
  std::vector<std::uint8_t> image = SectorData();
  image.insert(image.end(), data + 1, data + size);
  image.insert(image.end(), {'N', 'E', 'R', data[0] == 1 ? std::uint8_t{'O'} : std::uint8_t{'5'}});
  AppendBigEndian(image, DataSize, data[0] == 1 ? 4 : 8);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDirectory() + "/disc.nrg";
  const std::vector<std::uint8_t> image = ImageOf(data, size);
  WriteFuzzFile(path, image.data(), image.size());
  ReadAndListDisc(path);
  return 0;
}
