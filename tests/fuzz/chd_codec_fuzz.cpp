// One codec's hunk decoder (CHD_FUZZ_CODEC, a tag such as "cdlz") on
// arbitrary data: byte 0 picks the hunk size (1, 2, 8 or 27 frames), the
// rest is the compressed hunk. It must decode or say no, within the hunk.
#include <array>
#include <cstdint>
#include <vector>

#include "disc/chd/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::array<std::size_t, 4> Frames{1, 2, 8, 27};
  std::vector<std::uint8_t> hunk(Frames[data[0] % Frames.size()] * 2448);
  DecodeChdHunkData(ChdTag(CHD_FUZZ_CODEC), std::span(data + 1, size - 1), hunk);
  return 0;
}
