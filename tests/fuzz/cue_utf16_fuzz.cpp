// The UTF-16 decoding of CUE sheets on arbitrary bytes: whatever it
// accepts becomes well-formed UTF-8 without NUL characters or byte-order
// marks; then the bytes as a sheet beside a small image, read and listed.
// (A sheet's rows may lie past its image, as they always could: the CUE
// reader is not held to the row checks of the image readers.)
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "disc/cue/sheet.h"
#include "disc/cue/encoding.h"
#include "disc/model/track_listing.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Well-formed UTF-8 of code points 1 to 0x10FFFF, no surrogates, no U+FEFF.
bool IsCleanUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size() || lead == 0 || lead > 0xF4) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF) return false;
    i += length;
  }
  return true;
}

void WriteImage() {
  std::vector<std::uint8_t> image(20 * 2352, 0x55);
  for (std::size_t at = 24; at < image.size(); at += 2352) {
    const std::uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA};
    std::copy(pack, pack + 4, &image[at]);
  }
  WriteFuzzFile(FuzzDirectory() + "/disc.bin", image.data(), image.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool written = (WriteImage(), true);
  (void)written;
  const std::span<const std::uint8_t> bytes(data, size);
  for (bool bigEndian : {false, true}) {
    std::string problem;
    const std::optional<std::string> text = DecodeUtf16(bytes, bigEndian, problem);
    if (text ? !IsCleanUtf8(*text) || text->size() > size / 2 * 3 : problem.empty()) std::abort();
  }
  const std::string path = FuzzDirectory() + "/sheet.cue";
  WriteFuzzFile(path, data, size);
  RunIsolated([&] {
    RunSettings.ConversionMode = ConversionMode::CueToMpeg;
    RunSettings.InputName = path;
    ReadCueSheet();
    PrintTrackTable();
  });
  return 0;
}
