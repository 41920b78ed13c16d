// ChdFile on arbitrary files: the header, the metadata list and the track
// table, the hunk map; then the first hunks decoded. Whatever opens must
// hold its tracks inside its logical data and its hunks inside the file.
#include <cstdlib>
#include <string>
#include <vector>

#include "disc/chd/container.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::uint32_t DecodedHunks = 64;

void CheckOpened(const ChdFile& chd, std::size_t fileSize) {
  if (chd.Tracks().empty() || chd.HunkBytes() == 0) std::abort();
  const ChdTrack& last = chd.Tracks().back();
  if (static_cast<std::uint64_t>(last.FirstFrame + last.Frames) * ChdFile::FrameBytes > chd.LogicalBytes())
    std::abort();
  for (const ChdHunkEntry& entry : chd.Map())
    if (entry.kind == ChdHunkEntry::Kind::Compressed && (entry.offset + entry.length > fileSize || entry.length > chd.HunkBytes()))
      std::abort();
  std::vector<std::uint8_t> hunk(chd.HunkBytes());
  for (std::uint32_t h = 0; h < chd.HunkCount() && h < DecodedHunks; ++h) chd.DecodeHunk(h, hunk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDirectory() + "/disc.chd";
  WriteFuzzFile(path, data, size);
  RunIsolated([&] {
    const ChdFile chd(path);
    CheckOpened(chd, size);
  });
  return 0;
}
