// The compressed streams inside CHD hunks, each decoded by the library made
// for it (zlib, liblzma, libzstd, libFLAC) to exactly the size the hunk
// calls for. Each call keeps its state to itself, so that several threads
// may decode at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Raw DEFLATE (no zlib header): must end, and give exactly out.size() bytes.
bool InflateRaw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Raw LZMA1 as the CHD codecs write it: lc 3, lp 0, pb 2, no properties
// header and no end marker; decoded until out is full.
bool DecodeRawLzma(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// A Zstandard frame giving exactly out.size() bytes.
bool DecodeZstd(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// FLAC frames without stream marker or metadata (16-bit stereo at 44.1 kHz,
// `blockSize` samples per block as the encoder chose), decoded until
// out.size() / 4 stereo samples are out, each sample written big-endian
// (or little-endian). Gives the number of bytes of `in` the frames took,
// or nothing when they do not decode.
std::optional<std::size_t> DecodeFlacFrames(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                            std::uint32_t blockSize, bool bigEndian);
