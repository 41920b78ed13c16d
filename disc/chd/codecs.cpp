#include "disc/chd/codecs.h"

#include <cstring>
#include <vector>

#include "disc/chd/huffman.h"
#include "disc/chd/stream_decoders.h"
#include "engine/sector_ecc.h"
#include "engine/sector_formats.h"

namespace {

using Bytes = std::span<const std::uint8_t>;
using Output = std::span<std::uint8_t>;

constexpr std::size_t FrameSize = 2448, SubcodeSize = 96;
// Hunks of this size and more give their base stream's length in 3 bytes.
constexpr std::size_t LongLengthHunk = 65536;
constexpr std::size_t FlacChannelBytes = 4;  // one stereo sample of 16 bits

// The block size the FLAC encoder used: a quarter of the bytes (stereo
// samples), halved until at most `limit`.
std::uint32_t FlacBlockSize(std::size_t bytes, std::size_t limit) {
  std::size_t block = bytes / FlacChannelBytes;
  while (block > limit) block /= 2;
  return static_cast<std::uint32_t>(block);
}

// Spreads `frames` sectors of 2352 bytes, packed at the start of `out`, to
// the starts of their 2448-byte frames and puts each one's subcode after it.
// The last frame moves first, so nothing is overwritten before it moved.
void SpreadFrames(Output out, std::size_t frames, Bytes subcode) {
  for (std::size_t f = frames; f-- > 0;) {
    std::memmove(out.data() + f * FrameSize, out.data() + f * RawSectorSize, RawSectorSize);
    std::memcpy(out.data() + f * FrameSize + RawSectorSize, subcode.data() + f * SubcodeSize, SubcodeSize);
  }
}

bool DecodeCdStreamCodec(std::uint32_t tag, Bytes in, Output out) {
  const std::size_t frames = out.size() / FrameSize;
  const std::size_t bitmapSize = (frames + 7) / 8;
  const std::size_t lengthSize = out.size() < LongLengthHunk ? 2 : 3;
  if (in.size() < bitmapSize + lengthSize) return false;
  const std::size_t baseLength = BigEndian(in, bitmapSize, lengthSize);
  const Bytes rest = in.subspan(bitmapSize + lengthSize);
  if (baseLength > rest.size()) return false;
  const Bytes base = rest.first(baseLength), subcodeStream = rest.subspan(baseLength);
  const Output sectors = out.first(frames * RawSectorSize);
  std::vector<std::uint8_t> subcode(frames * SubcodeSize);
  bool decoded = false;
  if (tag == CdLzmaCodec) decoded = DecodeRawLzma(base, sectors) && InflateRaw(subcodeStream, subcode);
  if (tag == CdZlibCodec) decoded = InflateRaw(base, sectors) && InflateRaw(subcodeStream, subcode);
  if (tag == CdZstdCodec) decoded = DecodeZstd(base, sectors) && DecodeZstd(subcodeStream, subcode);
  if (!decoded) return false;
  SpreadFrames(out, frames, subcode);
  for (std::size_t f = 0; f < frames; ++f)
    if (in[f / 8] >> (f % 8) & 1) RebuildSyncAndEcc(out.subspan(f * FrameSize).first<RawSectorSize>());
  return true;
}

// FLAC frames of the sector bytes, then the subcode deflated, from the byte
// after the last frame to the end.
bool DecodeCdFlac(Bytes in, Output out) {
  const std::size_t frames = out.size() / FrameSize;
  const Output sectors = out.first(frames * RawSectorSize);
  const std::optional<std::size_t> used =
      DecodeFlacFrames(in, sectors, FlacBlockSize(sectors.size(), RawSectorSize), true);
  if (!used) return false;
  std::vector<std::uint8_t> subcode(frames * SubcodeSize);
  if (!InflateRaw(in.subspan(*used), subcode)) return false;
  SpreadFrames(out, frames, subcode);
  return true;
}

// Byte 0 names the byte order of the samples: 'L' or 'B'.
bool DecodeFlac(Bytes in, Output out) {
  if (in.empty() || (in[0] != 'L' && in[0] != 'B') || out.size() % FlacChannelBytes != 0) return false;
  return DecodeFlacFrames(in.subspan(1), out, FlacBlockSize(out.size(), 2048), in[0] == 'B').has_value();
}

}  // namespace

bool IsReadableChdCodec(std::uint32_t tag) {
  return tag == ZlibCodec || tag == LzmaCodec || tag == HuffCodec || tag == FlacCodec || tag == ZstdCodec ||
         IsCdChdCodec(tag);
}

bool IsCdChdCodec(std::uint32_t tag) {
  return tag == CdZlibCodec || tag == CdLzmaCodec || tag == CdZstdCodec || tag == CdFlacCodec;
}

bool DecodeChdHunkData(std::uint32_t tag, Bytes compressed, Output out) {
  if (IsCdChdCodec(tag) && (out.empty() || out.size() % FrameSize != 0)) return false;
  switch (tag) {
    case ZlibCodec: return InflateRaw(compressed, out);
    case LzmaCodec: return DecodeRawLzma(compressed, out);
    case HuffCodec: return DecodeHuffCodec(compressed, out);
    case FlacCodec: return DecodeFlac(compressed, out);
    case ZstdCodec: return DecodeZstd(compressed, out);
    case CdFlacCodec: return DecodeCdFlac(compressed, out);
    case CdZlibCodec:
    case CdLzmaCodec:
    case CdZstdCodec: return DecodeCdStreamCodec(tag, compressed, out);
    default: return false;
  }
}
