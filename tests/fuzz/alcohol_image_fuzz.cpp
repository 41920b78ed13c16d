// ReadDisc on Alcohol descriptors: the signature, then the input; the data
// file beside it holds 40 sectors of 2448 bytes. Then the listing and the
// selection.
#include <string>
#include <vector>

#include "tests/fuzz/disc_image_checks.h"

namespace {

void WriteDataFile() {
  const std::vector<std::uint8_t> data(40 * 2448, 0x55);
  WriteFuzzFile(FuzzDirectory() + "/disc.mdf", data.data(), data.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool dataWritten = (WriteDataFile(), true);
  (void)dataWritten;
  const std::string path = FuzzDirectory() + "/disc.mds";
  // The signature that tells the format, so every input reaches the reader.
  const std::string descriptor = "MEDIA DESCRIPTOR" + std::string(reinterpret_cast<const char*>(data), size);
  WriteFuzzFile(path, reinterpret_cast<const std::uint8_t*>(descriptor.data()), descriptor.size());
  ReadAndListDisc(path);
  return 0;
}
