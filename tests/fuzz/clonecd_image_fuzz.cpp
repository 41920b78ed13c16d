// ReadDisc on arbitrary CloneCD control file text, with an image of 40
// sectors and a subchannel file beside it; then the listing and the selection.
#include <string>
#include <vector>

#include "tests/fuzz/disc_image_checks.h"

namespace {

void WriteImageFiles() {
  const std::vector<std::uint8_t> image(40 * 2352, 0x55);
  WriteFuzzFile(FuzzDirectory() + "/disc.img", image.data(), image.size());
  const std::vector<std::uint8_t> subchannel(40 * 96, 0x00);
  WriteFuzzFile(FuzzDirectory() + "/disc.sub", subchannel.data(), subchannel.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool imageWritten = (WriteImageFiles(), true);
  (void)imageWritten;
  const std::string path = FuzzDirectory() + "/disc.ccd";
  // The section line that tells the format, so every input reaches the reader.
  const std::string text = "[CloneCD]\n" + std::string(reinterpret_cast<const char*>(data), size);
  WriteFuzzFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  ReadAndListDisc(path);
  return 0;
}
