/*
 * Decodes one compressed stream per call into a buffer whose size the caller has fixed, and
 * reports failure unless that buffer is filled exactly. The zlib, LZMA and Zstandard streams are
 * each handed over in a single library call. Bare FLAC frames go through callbacks instead: a
 * made-up header is served ahead of them, samples are written out as they arrive, and the
 * decoder's final position tells how much input the frames used.
 */
#include "disc/chd/stream_decoders.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// The smallest 2^k or 3 * 2^k (k >= 11) that holds `size` bytes: the
// dictionary the encoder used for a stream of that size.
std::uint32_t LzmaDictionaryFor(std::size_t size) {
  const std::size_t wanted = std::max<std::size_t>(size, 4096);
  for (int k = 11; k < 31; ++k) {
    if ((std::size_t{1} << k) >= wanted) return std::uint32_t{1} << k;
    if ((std::size_t{3} << k) >= wanted) return std::uint32_t{3} << k;
  }
  return std::uint32_t{1} << 31;
}

// FLAC's stream marker and a STREAMINFO block of 2 channels, 16 bits,
// 44,100 Hz, total samples and MD5 unknown, put before the bare frames.
constexpr std::size_t FlacHeaderSize = 42;
std::array<std::uint8_t, FlacHeaderSize> FlacHeader(std::uint32_t blockSize) {
  std::array<std::uint8_t, FlacHeaderSize> header{0x66, 0x4C, 0x61, 0x43, 0x80, 0x00, 0x00, 0x22};
  for (int i : {8, 10}) {
    header[i] = static_cast<std::uint8_t>(blockSize >> 8);
    header[i + 1] = static_cast<std::uint8_t>(blockSize);
  }
  // The first 20 bits, 0x0AC44, are 44,100; the next three, 001, are the channels less one, and
  // the five after them, 01111, the sample bits less one. The last four begin the sample count,
  // left at 0 for unknown.
  header[18] = 0x0A;
  header[19] = 0xC4;
  header[20] = 0x42;
  header[21] = 0xF0;
  return header;
}

// The state the libFLAC callbacks share through their data pointer. The input and output are only
// borrowed, and header and input are treated as one stream, so served is also the position
// TellFlac gives.
struct FlacJob {
  std::array<std::uint8_t, FlacHeaderSize> header;
  std::span<const std::uint8_t> in;
  std::size_t served = 0;  // of header and `in` together
  std::span<std::uint8_t> out;
  std::size_t written = 0;
  bool bigEndian = true;
  bool failed = false;

  std::size_t Total() const { return FlacHeaderSize + in.size(); }
};

FLAC__StreamDecoderReadStatus ReadFlac(const FLAC__StreamDecoder*, FLAC__byte buffer[], std::size_t* bytes,
                                       void* data) {
  FlacJob& job = *static_cast<FlacJob*>(data);
  std::size_t given = 0;
  // Loops because one request may span the header and the input: with 5000 bytes of input, a
  // request for 8192 gets 42, then 5000, and the next request gets nothing, which is the end of
  // the stream.
  while (given < *bytes && job.served < job.Total()) {
    const bool inHeader = job.served < FlacHeaderSize;
    const std::uint8_t* from = inHeader ? job.header.data() + job.served : job.in.data() + (job.served - FlacHeaderSize);
    const std::size_t left = inHeader ? FlacHeaderSize - job.served : job.Total() - job.served;
    const std::size_t take = std::min(left, *bytes - given);
    std::memcpy(buffer + given, from, take);
    given += take;
    job.served += take;
  }
  *bytes = given;
  return given == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus TellFlac(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<const FlacJob*>(data)->served;
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus WriteFlac(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const samples[], void* data) {
  FlacJob& job = *static_cast<FlacJob*>(data);
  // Two channels of two bytes make 4 bytes per sample: a block of 588 needs 2352. written never
  // exceeds out.size(), so the room left cannot wrap below zero, and a block larger than it is
  // refused whole.
  const std::size_t bytes = std::size_t{frame->header.blocksize} * 4;
  if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 || bytes > job.out.size() - job.written) {
    job.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  std::uint8_t* at = job.out.data() + job.written;
  const int high = job.bigEndian ? 0 : 1;
  for (std::uint32_t i = 0; i < frame->header.blocksize; ++i)
    for (int channel = 0; channel < 2; ++channel, at += 2) {
      const auto sample = static_cast<std::uint16_t>(samples[channel][i]);
      at[high] = static_cast<std::uint8_t>(sample >> 8);
      at[1 - high] = static_cast<std::uint8_t>(sample);
    }
  job.written += bytes;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC may report a damaged frame and go on to the next one; here one report fails the whole
// job.
void NoteFlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<FlacJob*>(data)->failed = true;
}

struct FlacDecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

}  // namespace

bool InflateRaw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  // Both tests are needed: a stream can end before the output is full, or fill it without having
  // ended.
  return result == Z_STREAM_END && stream.avail_out == 0;
}

bool DecodeRawLzma(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  lzma_options_lzma options{};
  options.dict_size = LzmaDictionaryFor(out.size());
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&stream, filters) != LZMA_OK) return false;
  stream.next_in = in.data();
  stream.avail_in = in.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  lzma_end(&stream);
  // Without an end marker a good stream gives LZMA_OK rather than LZMA_STREAM_END, so the full
  // output is what shows success.
  return (result == LZMA_OK || result == LZMA_STREAM_END) && stream.avail_out == 0;
}

bool DecodeZstd(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // One call into the whole output: no window buffer beside it, whatever
  // window the frame's header claims.
  const std::size_t result = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
  return !ZSTD_isError(result) && result == out.size();
}

std::optional<std::size_t> DecodeFlacFrames(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                            std::uint32_t blockSize, bool bigEndian) {
  const std::unique_ptr<FLAC__StreamDecoder, FlacDecoderDeleter> decoder(FLAC__stream_decoder_new());
  if (!decoder) return std::nullopt;
  FlacJob job{FlacHeader(blockSize), in, 0, out, 0, bigEndian, false};
  if (FLAC__stream_decoder_init_stream(decoder.get(), ReadFlac, nullptr, TellFlac, nullptr, nullptr, WriteFlac,
                                       nullptr, NoteFlacError, &job) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    return std::nullopt;
  if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder.get())) return std::nullopt;
  while (job.written < out.size() && !job.failed) {
    const std::size_t before = job.written;
    // At the end of the input libFLAC can report success without writing a block; without the
    // comparison this loop would then never end.
    if (!FLAC__stream_decoder_process_single(decoder.get()) || job.written == before) return std::nullopt;
  }
  if (job.failed) return std::nullopt;
  FLAC__uint64 position = 0;
  // The position leaves out bytes read but not yet decoded, and counts the header put in front:
  // 5042 means 5000 bytes of input were used.
  if (!FLAC__stream_decoder_get_decode_position(decoder.get(), &position) || position < FlacHeaderSize ||
      position > job.Total())
    return std::nullopt;
  return static_cast<std::size_t>(position - FlacHeaderSize);
}
