// ReadDisc on arbitrary TOC text beside a few data files: raw sectors,
// 2336-byte blocks, blocks with 96 subchannel bytes, an empty file, one in
// a folder, and a FIFO, which must be refused without being opened (an open
// would wait for a writer and the run would hang). Text that does not read
// as a TOC file goes to the CUE reader, whose rows may lie past its image
// as they always could; it is left to the CUE targets.
#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "disc/toc/toc_or_cue.h"
#include "tests/fuzz/disc_image_checks.h"

namespace {

// `count` blocks of `size` bytes, each with a pack start at byte `user`.
void WriteBlocks(const std::string& name, std::size_t count, std::size_t size, std::size_t user) {
  std::vector<std::uint8_t> data(count * size, 0x55);
  for (std::size_t at = 0; at < data.size(); at += size) {
    const std::uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x21};
    std::memcpy(&data[at + user], pack, sizeof pack);
  }
  WriteFuzzFile(FuzzDirectory() + "/" + name, data.data(), data.size());
}

void WriteDataFiles() {
  WriteBlocks("a.bin", 40, 2352, 24);
  WriteBlocks("b.bin", 10, 2336, 8);
  WriteBlocks("c.bin", 10, 2448, 24);
  WriteFuzzFile(FuzzDirectory() + "/e.bin", nullptr, 0);
  mkdir((FuzzDirectory() + "/Sub").c_str(), 0777);
  WriteBlocks("Sub/d.bin", 4, 2352, 24);
  mkfifo((FuzzDirectory() + "/pipe.bin").c_str(), 0666);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool written = (WriteDataFiles(), true);
  (void)written;
  if (!ReadsAsTocText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const std::string path = FuzzDirectory() + "/disc.toc";
  WriteFuzzFile(path, data, size);
  ReadAndListDisc(path);
  return 0;
}
