// The codecs of CHD hunks: the plain ones on the whole hunk (zlib, lzma,
// huff, flac, zstd) and the CD ones (cdzl, cdlz, cdzs, cdfl), which keep each
// frame's 2352 sector bytes and 96 subcode bytes in two streams and rebuild
// the sync and ECC of the sectors their bitmap marks.
#pragma once

#include <cstdint>
#include <span>

#include "disc/chd/format.h"

inline constexpr std::uint32_t ZlibCodec = ChdTag("zlib"), LzmaCodec = ChdTag("lzma"),
                               HuffCodec = ChdTag("huff"), FlacCodec = ChdTag("flac"),
                               ZstdCodec = ChdTag("zstd"), CdZlibCodec = ChdTag("cdzl"),
                               CdLzmaCodec = ChdTag("cdlz"), CdZstdCodec = ChdTag("cdzs"),
                               CdFlacCodec = ChdTag("cdfl");

// One of the codecs above.
bool IsReadableChdCodec(std::uint32_t tag);

// A codec that works on whole 2448-byte frames, so that the hunk size must
// hold whole frames.
bool IsCdChdCodec(std::uint32_t tag);

// Decodes one compressed hunk in codec `tag` into all of `out` (the hunk
// size, a multiple of 2448 for the CD codecs, of 4 for flac); false when
// the data does not decode to exactly that.
bool DecodeChdHunkData(std::uint32_t tag, std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out);
