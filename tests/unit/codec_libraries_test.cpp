// The codec libraries of compressed disc images, as this build links them
// (the system's on Linux, static builds on Windows): each compresses and
// decompresses a short buffer in the form a CHD hunk uses, and zlib,
// liblzma and libzstd linked are the releases their headers describe.
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Four sectors' worth of bytes that repeat with a drift, so every codec has
// something to shrink.
Bytes SampleBytes() {
  // 9408 bytes with a period of 97; the drift term grows from 0 to 9, so later repeats differ
  // slightly from earlier ones. Products above 255 wrap in the cast.
  Bytes bytes(4 * 2352);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>((i % 97) * 3 + i / 1000);
  }
  return bytes;
}

// zlib: a raw deflate stream, without zlib's header and checksum, in one
// call each way.
void PointAt(z_stream& stream, const Bytes& input, Bytes& output) {
  // zlib declares next_in without const by default, though it does not write to the input.
  stream.next_in = const_cast<Bytes::value_type*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
}

Bytes Deflate(const Bytes& input) {
  z_stream stream{};
  // Negative window bits select raw deflate; Inflate must pass the same sign or it would look for
  // a zlib header.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the stream's settings, so it is asked for after initialisation. A buffer
  // of that size lets one Z_FINISH call reach the end of the stream.
  Bytes output(deflateBound(&stream, input.size()));
  PointAt(stream, input, output);
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

// `size` must be at least the decompressed size, since a single call has to reach Z_STREAM_END.
Bytes Inflate(const Bytes& input, std::size_t size) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  Bytes output(size);
  PointAt(stream, input, output);
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  output.resize(stream.total_out);
  inflateEnd(&stream);
  return output;
}

// liblzma: a raw LZMA1 stream with the filter options given on both sides,
// as a CHD's hunks hold it.
lzma_options_lzma LzmaOptions() {
  lzma_options_lzma options{};
  // The preset function returns true on failure, hence EXPECT_FALSE.
  EXPECT_FALSE(lzma_lzma_preset(&options, 6));
  // Set after the preset, which fills in the whole structure and would overwrite it. 64 KiB still
  // covers all 9408 sample bytes.
  options.dict_size = 1 << 16;
  return options;
}

// Runs an already initialised encoder or decoder to its end and then releases it, so the caller
// must not use the stream again.
Bytes RunLzma(lzma_stream& stream, const Bytes& input, std::size_t capacity) {
  Bytes output(capacity);
  stream.next_in = input.data();
  stream.avail_in = input.size();
  stream.next_out = output.data();
  stream.avail_out = output.size();
  lzma_ret status = LZMA_OK;
  // Leaves the loop on the end of the stream or an error. If the output fills up too early,
  // liblzma reports a buffer error once it can make no progress, so this does not spin.
  while (status == LZMA_OK) {
    status = lzma_code(&stream, LZMA_FINISH);
  }
  EXPECT_EQ(status, LZMA_STREAM_END);
  output.resize(stream.total_out);
  lzma_end(&stream);
  return output;
}

Bytes LzmaRaw(const Bytes& input, bool encode, std::size_t capacity) {
  lzma_options_lzma options = LzmaOptions();
  // liblzma takes no filter count; the LZMA_VLI_UNKNOWN entry ends the array.
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(encode ? lzma_raw_encoder(&stream, filters) : lzma_raw_decoder(&stream, filters), LZMA_OK);
  return RunLzma(stream, input, capacity);
}

Bytes LzmaCompress(const Bytes& input) {
  // The spare 1024 bytes leave room for input that does not shrink.
  return LzmaRaw(input, true, input.size() + 1024);
}

// A raw stream records no length, so `size` has to come from the caller, as it does for the other
// codecs.
Bytes LzmaDecompress(const Bytes& input, std::size_t size) {
  return LzmaRaw(input, false, size);
}

// libzstd: one frame.
Bytes ZstdCompress(const Bytes& input) {
  Bytes output(ZSTD_compressBound(input.size()));
  const std::size_t size = ZSTD_compress(output.data(), output.size(), input.data(), input.size(), 19);
  EXPECT_FALSE(ZSTD_isError(size)) << ZSTD_getErrorName(size);
  output.resize(size);
  return output;
}

Bytes ZstdDecompress(const Bytes& input, std::size_t size) {
  Bytes output(size);
  const std::size_t written = ZSTD_decompress(output.data(), output.size(), input.data(), input.size());
  EXPECT_FALSE(ZSTD_isError(written)) << ZSTD_getErrorName(written);
  // On failure the return value is an error code that reads as a huge size, so the output is
  // emptied and the caller's comparison fails instead of the resize.
  output.resize(ZSTD_isError(written) ? 0 : written);
  return output;
}

// libFLAC: 16-bit stereo samples, as a CD's audio tracks hold them, through
// a stream held in memory.
using Samples = std::vector<FLAC__int32>;

// 1176 left and right pairs, which as 16-bit samples would be 4704 bytes, or two 2352-byte
// sectors. The left channel climbs from -32768 to 10707 and the right stays between -29999 and 0,
// so both fit 16 bits.
Samples StereoSamples() {
  Samples samples;
  for (int frame = 0; frame < 1176; ++frame) {
    samples.push_back((frame * 37) % 65536 - 32768);
    samples.push_back(-((frame * frame) % 30000));
  }
  return samples;
}

// Called repeatedly as the encoder produces output, so it appends. `client` is the Bytes that
// FlacEncode passed to the init call.
FLAC__StreamEncoderWriteStatus KeepEncoded(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                           uint32_t, uint32_t, void* client) {
  auto* encoded = static_cast<Bytes*>(client);
  encoded->insert(encoded->end(), buffer, buffer + bytes);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

Bytes FlacEncode(const Samples& samples) {
  Bytes encoded;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  // The settings must come before the init call; libFLAC refuses them afterwards.
  FLAC__stream_encoder_set_channels(encoder, 2);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, 44100);
  FLAC__stream_encoder_set_compression_level(encoder, 8);
  EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, KeepEncoded, nullptr, nullptr, nullptr, &encoded),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  // The count is per channel, so 2352 interleaved values are passed as 1176.
  EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, samples.data(), samples.size() / 2));
  // Writes out the last, partly filled block through KeepEncoded, so `encoded` is complete only
  // after this.
  EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
  FLAC__stream_encoder_delete(encoder);
  return encoded;
}

// The state both decoder callbacks share through `client`: ReadEncoded advances `read`, which
// never passes the end of `encoded`, and KeepDecoded appends to `samples`.
struct FlacDecoding {
  Bytes encoded;
  std::size_t read = 0;
  Samples samples;
};

FLAC__StreamDecoderReadStatus ReadEncoded(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                          void* client) {
  auto* decoding = static_cast<FlacDecoding*>(client);
  *bytes = std::min(*bytes, decoding->encoded.size() - decoding->read);
  // On entry `*bytes` was the room in the buffer; by now it is cut to what remains, and zero
  // remaining is reported as the end of the stream.
  std::memcpy(buffer, decoding->encoded.data() + decoding->read, *bytes);
  decoding->read += *bytes;
  return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus KeepDecoded(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                           const FLAC__int32* const channels[], void* client) {
  auto* decoding = static_cast<FlacDecoding*>(client);
  // libFLAC hands over each channel separately and blocksize counts samples per channel;
  // interleaving them again restores the order of StereoSamples. Two channels are assumed.
  for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
    decoding->samples.push_back(channels[0][i]);
    decoding->samples.push_back(channels[1][i]);
  }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC will not initialise a decoder without an error callback. Damage would still show as a
// difference in the decoded samples.
void IgnoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

Samples FlacDecode(const Bytes& encoded) {
  FlacDecoding decoding;
  decoding.encoded = encoded;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // The null callbacks are the optional ones for seeking, position, length, end of file and
  // metadata; reading straight through needs none of them.
  EXPECT_EQ(FLAC__stream_decoder_init_stream(decoder, ReadEncoded, nullptr, nullptr, nullptr, nullptr, KeepDecoded,
                                             nullptr, IgnoreError, &decoding),
            FLAC__STREAM_DECODER_INIT_STATUS_OK);
  EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(decoder));
  FLAC__stream_decoder_delete(decoder);
  return decoding.samples;
}

struct ByteCodec {
  const char* name;
  Bytes (*compress)(const Bytes&);
  Bytes (*decompress)(const Bytes&, std::size_t size);
};

// Adding an entry here is enough to put another codec through the round-trip test.
constexpr ByteCodec ByteCodecs[] = {
    {"raw deflate", Deflate, Inflate},
    {"raw LZMA1", LzmaCompress, LzmaDecompress},
    {"zstd frame", ZstdCompress, ZstdDecompress},
};

TEST(CodecLibraries, BytesRoundTripThroughEachCodec) {
  const Bytes input = SampleBytes();
  for (const ByteCodec& codec : ByteCodecs) {
    SCOPED_TRACE(codec.name);
    const Bytes compressed = codec.compress(input);
    // Rules out a codec that merely stores its input: the result must be under 4704 of the 9408
    // bytes.
    EXPECT_LT(compressed.size(), input.size() / 2);
    EXPECT_EQ(codec.decompress(compressed, input.size()), input);
  }
}

TEST(CodecLibraries, FlacStereoSamplesRoundTrip) {
  const Samples samples = StereoSamples();
  const Bytes encoded = FlacEncode(samples);
  // Each sample counts as 2 bytes, its 16-bit size, not the 4 it takes in memory.
  EXPECT_LT(encoded.size(), samples.size() * 2);
  EXPECT_EQ(FlacDecode(encoded), samples);
}

TEST(CodecLibraries, LinkedLibrariesAreTheReleasesOfTheirHeaders) {
  // The function answers from the linked library and the macro from the header compiled against,
  // so a mismatched pair fails here. The same holds for the two checks below.
  EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
  EXPECT_EQ(lzma_version_number(), static_cast<std::uint32_t>(LZMA_VERSION));
  EXPECT_EQ(ZSTD_versionNumber(), static_cast<unsigned>(ZSTD_VERSION_NUMBER));
}

}  // namespace
