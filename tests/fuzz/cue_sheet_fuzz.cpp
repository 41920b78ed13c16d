// ReadCueSheet on arbitrary sheet text, with a small BIN image beside it;
// then the listing, the selection and the per-track names.
#include <vector>

#include "disc/cue/sheet.h"
#include "disc/model/track_listing.h"
#include "disc/model/track_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// 40 sectors of 2352 bytes whose user data starts with a pack.
void WriteDiscImage(const std::string& path) {
  std::vector<std::uint8_t> image(40 * 2352, 0x55);
  for (std::size_t sector = 0; sector < 40; ++sector) {
    std::uint8_t* user = &image[sector * 2352 + 24];
    user[0] = 0x00, user[1] = 0x00, user[2] = 0x01, user[3] = 0xBA, user[4] = 0x21;
  }
  WriteFuzzFile(path, image.data(), image.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool imageWritten = (WriteDiscImage(FuzzDirectory() + "/disc.bin"), true);
  (void)imageWritten;
  const std::string sheet = FuzzDirectory() + "/sheet.cue";
  WriteFuzzFile(sheet, data, size);
  const ConversionMode mode = size > 0 && data[0] % 2 ? ConversionMode::CueToRaw : ConversionMode::CueToMpeg;
  RunIsolated([&] {
    RunSettings.ConversionMode = mode;
    RunSettings.InputName = sheet;
    RunSettings.OutputName = FuzzDirectory() + "/track.mpg";
    ReadCueSheet();
    PrintTrackTable();
    SelectTracks();
    RunSettings.OutputNameTemplate = RunSettings.OutputName;
    for (int t = RunSettings.FirstTrack; t <= RunSettings.LastTrack; ++t) MakeTrackOutputName(t);
  });
  return 0;
}
