// ReadDisc on DiscJuggler descriptors: the input put behind 40 sectors of
// data, with the version word and the descriptor's place the first byte
// chooses. Then the listing and the selection.
#include <vector>

#include "tests/fuzz/disc_image_checks.h"

namespace {

constexpr std::size_t DataSize = 40 * 2352;

void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// First byte 0: version 2.0, 1: version 3.0 (both give the descriptor's
// offset), 2 or more: version 3.5 (its length, the trailer included).
std::vector<std::uint8_t> ImageOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(DataSize, 0x00);
  const std::uint8_t choice = size > 0 ? data[0] : 2;
  if (size > 0) image.insert(image.end(), data + 1, data + size);
  AppendLittleEndian(image, choice == 0 ? 0x80000004 : choice == 1 ? 0x80000005 : 0x80000006);
  AppendLittleEndian(image, choice < 2 ? DataSize : image.size() + 4 - DataSize);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDirectory() + "/disc.cdi";
  const std::vector<std::uint8_t> image = ImageOf(data, size);
  WriteFuzzFile(path, image.data(), image.size());
  ReadAndListDisc(path);
  return 0;
}
