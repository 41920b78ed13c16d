// A whole CUE conversion of an arbitrary sheet over several small image
// files: the sheet's FILE lines may name any of them, in any order, with
// rows that start or end beyond a file. The first byte chooses the
// conversion and its switches; the rest is the sheet.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t Sector = 2352;

void PutStartCode(std::vector<std::uint8_t>& image, std::size_t offset, std::uint8_t code) {
  image[offset] = 0x00, image[offset + 1] = 0x00, image[offset + 2] = 0x01, image[offset + 3] = code;
}

// `sectors` raw sectors, those in `packs` starting their user data with a
// pack (the last of them also holding an end code, for -nobumper), then
// `tail` bytes of a part sector.
void WriteImage(const std::string& name, std::size_t sectors, const std::vector<std::size_t>& packs,
                std::size_t tail = 0) {
  std::vector<std::uint8_t> image(sectors * Sector + tail, 0x55);
  for (std::size_t sector : packs) {
    PutStartCode(image, sector * Sector + 24, 0xBA);
    image[sector * Sector + 28] = 0x21;
  }
  if (!packs.empty()) PutStartCode(image, packs.back() * Sector + 40, 0xB9);
  WriteFuzzFile(FuzzDirectory() + "/" + name, image.data(), image.size());
}

// The files the sheets name: a data track without a stream, per-track files
// with streams (one with a part sector at its end), an empty file, and one
// in a folder.
void WriteImages() {
  WriteImage("a.bin", 12, {});
  WriteImage("b.bin", 9, {2, 3, 4, 6}, 100);
  WriteImage("Track 03.bin", 6, {0, 1, 2, 3, 4, 5});
  WriteImage("c.bin", 0, {});
  mkdir((FuzzDirectory() + "/Sub").c_str(), 0777);
  WriteImage("Sub/d.bin", 4, {1, 2});
  mkdir((FuzzDirectory() + "/out").c_str(), 0777);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool imagesWritten = (WriteImages(), true);
  (void)imagesWritten;
  const std::string sheet = FuzzDirectory() + "/sheet.cue";
  WriteFuzzFile(sheet, data + 1, size - 1);

  const std::uint8_t choice = data[0];
  static const char* const Modes[] = {"-cue2raw", "-cue2dat", "-cue2mpg", "-cue2mpg"};
  const std::string track = "-track" + std::to_string(choice >> 5);
  const std::string output = FuzzDirectory() + "/out/track.x";
  std::vector<const char*> argv{"sorvela", Modes[choice & 3]};
  if (choice & 4) argv.push_back("-fix");
  if (choice & 8) argv.push_back("-nobumper");
  if (choice & 16) argv.push_back(track.c_str());
  argv.push_back(sheet.c_str());
  argv.push_back(output.c_str());
  RunIsolated([&] { RunProgram(static_cast<int>(argv.size()), argv.data()); });
  return 0;
}
