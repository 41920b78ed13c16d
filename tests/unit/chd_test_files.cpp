/*
 * Builds CHD files in memory for the tests and reads CHDs back for checking. PlanChd cuts logical
 * data into hunks and picks for each a codec, stored bytes, a copy or a mini value; WriteChd then
 * lays the resulting ChdImage out as a version 5 file or as a version 3 or 4 one. A test can
 * change the image between the two steps, since the writers put down its types, CRCs and lengths
 * without checking them against the payloads. On the reading side, hunks are decoded one by one in
 * order, then hashed or joined into one buffer.
 */
#include "tests/unit/chd_test_files.h"

#include <gtest/gtest.h>

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "disc/chd/format.h"
#include "tests/support/bit_writer.h"

std::string SampleChd(const std::string& name) { return std::string(SORVELA_SHARED_SAMPLES) + "/chd/" + name; }

std::optional<ChdRefusal> RefusalOfChd(const std::string& path) {
  testing::internal::CaptureStdout();
  try {
    const ChdFile chd(path);
  } catch (const ProgramExit& exit) {
    return ChdRefusal{exit.status, testing::internal::GetCapturedStdout()};
  }
  // The capture has to end on this path too: GoogleTest allows one stdout capture at a time, and
  // the next one would abort the run.
  testing::internal::GetCapturedStdout();
  return std::nullopt;
}

std::string DecodeEveryHunk(const ChdFile& chd) {
  std::vector<std::uint8_t> hunk(chd.HunkBytes());
  // Fed in hunk order, because a SHA-1 depends on the order of its input; a hunk that fails to
  // decode returns before any verdict.
  ChdRawDataCheck check(chd);
  for (std::uint32_t h = 0; h < chd.HunkCount(); ++h) {
    const std::string problem = chd.DecodeHunk(h, hunk);
    if (!problem.empty()) return problem;
    check.AddHunk(hunk);
  }
  return check.Verdict();
}

Bytes LogicalData(const ChdFile& chd) {
  Bytes data(std::size_t{chd.HunkCount()} * chd.HunkBytes());
  for (std::uint32_t h = 0; h < chd.HunkCount(); ++h) {
    const std::string problem =
        chd.DecodeHunk(h, std::span(data).subspan(std::size_t{h} * chd.HunkBytes(), chd.HunkBytes()));
    EXPECT_EQ(problem, "");
  }
  // The last hunk may run past the logical size: 50,000 bytes in hunks of 19,584 decode to 58,752,
  // cut back here.
  data.resize(static_cast<std::size_t>(chd.LogicalBytes()));
  return data;
}

Bytes BinOfTracks(const ChdFile& chd) {
  const Bytes data = LogicalData(chd);
  Bytes bin;
  for (const ChdTrack& track : chd.Tracks())
    for (std::int64_t f = 0; f < track.Frames; ++f) {
      // A frame takes FrameBytes in the CHD whatever the track's type, but only its first DataSize
      // bytes go into the BIN. Frames between a track's last one and the next FirstFrame are left
      // out.
      const std::size_t at = static_cast<std::size_t>(track.FirstFrame + f) * ChdFile::FrameBytes;
      const std::size_t start = bin.size();
      bin.insert(bin.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + track.DataSize));
      if (track.Type == "AUDIO")
        for (std::size_t i = start; i + 1 < bin.size(); i += 2) std::swap(bin[i], bin[i + 1]);
    }
  return bin;
}

// Overwrites in place, so `bytes` must already reach `at + width`. 124 in 4 bytes gives 00 00 00
// 7C; a value too wide loses its high bytes.
void PutBig(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

namespace {

void AppendBig(Bytes& bytes, std::uint64_t value, int width) {
  bytes.resize(bytes.size() + static_cast<std::size_t>(width));
  PutBig(bytes, bytes.size() - static_cast<std::size_t>(width), value, width);
}

// Metadata entries from `at` on, each pointing at the next.
Bytes MetadataBytes(const std::vector<ChdMetadataEntry>& entries, std::uint64_t at) {
  Bytes bytes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An entry is a 16-byte header and its data, and a next of 0 ends the chain. With `at` 124 and
    // two entries of 10 bytes, the first points to 124 + 0 + 16 + 10 = 150.
    const std::uint64_t next = i + 1 < entries.size() ? at + bytes.size() + 16 + entries[i].data.size() : 0;
    AppendBig(bytes, entries[i].tag, 4);
    AppendBig(bytes, 1, 1);
    AppendBig(bytes, entries[i].data.size(), 3);
    AppendBig(bytes, next, 8);
    bytes.insert(bytes.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return bytes;
}

// Every length of the tree 4 bits: symbol s has the code s.
Bytes CompressedMap(const ChdImage& image, std::uint64_t firstOffset) {
  // Field widths are fixed for the whole map, so the largest length and coded reference must be
  // known before any bits are written.
  std::uint64_t longest = 0, farthest = 0;
  for (const WrittenHunk& hunk : image.hunks) {
    longest = std::max<std::uint64_t>(longest, hunk.length.value_or(static_cast<std::uint32_t>(hunk.payload.size())));
    if (hunk.type == 5 || hunk.type == 6) farthest = std::max(farthest, hunk.ref);
  }
  const int lengthBits = BitsFor(longest), selfBits = BitsFor(farthest);
  BitWriter bits;
  for (int s = 0; s < 16; ++s) bits.Put(4, 4);
  for (const WrittenHunk& hunk : image.hunks) bits.Put(static_cast<std::uint64_t>(hunk.type), 4);
  // The CRC covers the 12-byte records a reader rebuilds from the bits, not the bits themselves,
  // so each hunk goes both into `bits` and into a full `record`.
  std::uint16_t crc = 0xFFFF;
  std::uint64_t offset = firstOffset;
  for (const WrittenHunk& hunk : image.hunks) {
    Bytes record(12);
    record[0] = static_cast<std::uint8_t>(hunk.type);
    const std::uint32_t length = hunk.length.value_or(static_cast<std::uint32_t>(hunk.payload.size()));
    if (hunk.type < 4) {
      bits.Put(length, lengthBits);
      bits.Put(hunk.crc, 16);
      PutBig(record, 1, length, 3);
      PutBig(record, 4, offset, 6);
      PutBig(record, 10, hunk.crc, 2);
      // Offsets are not coded; they follow from adding up the lengths, so payloads must lie in
      // hunk order without gaps. A `length` that differs from the payload's shifts the later
      // offsets too.
      offset += length;
    } else if (hunk.type == 4) {
      bits.Put(hunk.crc, 16);
      // A stored hunk codes no length and counts as hunkBytes, so its payload must be that long
      // for later offsets to fit.
      PutBig(record, 1, image.hunkBytes, 3);
      PutBig(record, 4, offset, 6);
      PutBig(record, 10, hunk.crc, 2);
      offset += image.hunkBytes;
    } else {
      // 5 and 6 code their reference; the pseudo-types 9 to 13 do not, and
      // expand to 5 (copies) or 6 (parent units).
      if (hunk.type <= 6) bits.Put(hunk.ref, selfBits);
      record[0] = static_cast<std::uint8_t>(hunk.type == 5 || hunk.type == 9 || hunk.type == 10 ? 5 : hunk.type > 6 ? 6 : hunk.type);
      PutBig(record, 4, hunk.ref, 6);
    }
    crc = ChdCrc16(record, crc);
  }
  Bytes map(16);
  PutBig(map, 0, bits.Data().size(), 4);
  PutBig(map, 4, firstOffset, 6);
  PutBig(map, 10, crc, 2);
  map[12] = static_cast<std::uint8_t>(lengthBits);
  map[13] = static_cast<std::uint8_t>(selfBits);
  // Types 5 and 6 are coded with one shared width, so the same number fills both fields.
  map[14] = static_cast<std::uint8_t>(selfBits);
  map.insert(map.end(), bits.Data().begin(), bits.Data().end());
  return map;
}

Bytes WriteVersion5(const ChdImage& image) {
  Bytes file(124);
  std::memcpy(file.data(), "MComprHD", 8);
  PutBig(file, 8, 124, 4);
  PutBig(file, 12, 5, 4);
  for (std::size_t s = 0; s < 4; ++s) PutBig(file, 16 + 4 * s, image.codecs[s], 4);
  PutBig(file, 32, image.logicalBytes, 8);
  PutBig(file, 48, image.metadata.empty() ? 0 : 124, 8);
  PutBig(file, 56, image.hunkBytes, 4);
  PutBig(file, 60, 2448, 4);
  std::copy(image.rawSha1.begin(), image.rawSha1.end(), file.begin() + 64);
  const Bytes metadata = MetadataBytes(image.metadata, 124);
  file.insert(file.end(), metadata.begin(), metadata.end());
  const std::uint64_t firstOffset = file.size();
  for (const WrittenHunk& hunk : image.hunks)
    if (hunk.type <= 4) file.insert(file.end(), hunk.payload.begin(), hunk.payload.end());
  // The map follows the payloads, so its place is known only once they are all appended.
  PutBig(file, 40, file.size(), 8);
  const Bytes map = CompressedMap(image, firstOffset + image.firstOffsetBias);
  file.insert(file.end(), map.begin(), map.end());
  return file;
}

Bytes WriteVersion3Or4(const ChdImage& image) {
  // The two versions differ in header size and in where the hunk size and SHA-1 lie. The map's
  // 16-byte entries follow the header at once, so their room is reserved here and filled as
  // payloads are appended.
  const std::size_t header = image.version == 4 ? 108 : 120;
  Bytes file(header + 16 * image.hunks.size());
  std::memcpy(file.data(), "MComprHD", 8);
  PutBig(file, 8, header, 4);
  PutBig(file, 12, static_cast<std::uint64_t>(image.version), 4);
  PutBig(file, 16, image.flags, 4);
  PutBig(file, 20, image.compression, 4);
  PutBig(file, 24, image.hunks.size(), 4);
  PutBig(file, 28, image.logicalBytes, 8);
  PutBig(file, image.version == 4 ? 44 : 76, image.hunkBytes, 4);
  std::copy(image.rawSha1.begin(), image.rawSha1.end(), file.begin() + (image.version == 4 ? 88 : 80));
  const std::string cookie = "EndOfListCookie";
  file.insert(file.end(), cookie.begin(), cookie.end() + 1);
  PutBig(file, 36, image.metadata.empty() ? 0 : file.size(), 8);
  const Bytes metadata = MetadataBytes(image.metadata, file.size());
  file.insert(file.end(), metadata.begin(), metadata.end());
  for (std::size_t h = 0; h < image.hunks.size(); ++h) {
    const WrittenHunk& hunk = image.hunks[h];
    const std::size_t entry = header + 16 * h;
    // A hunk without bytes of its own keeps `ref` in the offset field: a hunk number for a copy,
    // the 8-byte value for a mini hunk. The 0x10 bit is masked for the test but still written to
    // the entry.
    std::uint64_t offset = hunk.ref;
    if ((hunk.type & 0x0F) == 1 || (hunk.type & 0x0F) == 2) {
      offset = file.size();
      file.insert(file.end(), hunk.payload.begin(), hunk.payload.end());
    }
    const std::uint32_t length = hunk.length.value_or(static_cast<std::uint32_t>(hunk.payload.size()));
    PutBig(file, entry, offset, 8);
    PutBig(file, entry + 8, hunk.crc, 4);
    // The 24-bit length is split, low 16 bits first and then the high byte: 66,096 (0x10230)
    // becomes 02 30 01.
    PutBig(file, entry + 12, length & 0xFFFF, 2);
    file[entry + 14] = static_cast<std::uint8_t>(length >> 16);
    file[entry + 15] = static_cast<std::uint8_t>(hunk.type);
  }
  return file;
}

Bytes RawDeflate(const Bytes& data) {
  z_stream stream{};
  // Negative window bits give bare deflate data, without zlib's header and checksum.
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Raw LZMA1 with the CHD codecs' properties; the encoder ends the stream
// with its end marker, which the decoder never needs to reach.
Bytes RawLzma(const Bytes& data) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 6);
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
  // Leaves room for data that does not shrink, since the single lzma_code call must reach the end
  // of the stream.
  Bytes out(data.size() + data.size() / 2 + 1024);
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(stream.total_out);
  lzma_end(&stream);
  return out;
}

Bytes Zstd(const Bytes& data) {
  Bytes out(ZSTD_compressBound(data.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 19));
  return out;
}

// The CD codecs' layout: no frame flagged for ECC, the base stream's length,
// the sectors' stream, the subcode's.
Bytes CdStreams(const Bytes& hunk, Bytes (*compress)(const Bytes&)) {
  const std::size_t frames = hunk.size() / 2448;
  Bytes sectors, subcode;
  for (std::size_t f = 0; f < frames; ++f) {
    sectors.insert(sectors.end(), hunk.begin() + static_cast<std::ptrdiff_t>(f * 2448),
                   hunk.begin() + static_cast<std::ptrdiff_t>(f * 2448 + 2352));
    subcode.insert(subcode.end(), hunk.begin() + static_cast<std::ptrdiff_t>(f * 2448 + 2352),
                   hunk.begin() + static_cast<std::ptrdiff_t>(f * 2448 + 2448));
  }
  const Bytes base = compress(sectors), sub = compress(subcode);
  // One zero bit a frame, rounded up to bytes, then the length. 8 frames (19,584 bytes) put 1 + 2
  // bytes before the streams, 27 frames (66,096 bytes) 4 + 3. The subcode's length is not stored,
  // as its stream comes last.
  Bytes out((frames + 7) / 8);
  AppendBig(out, base.size(), hunk.size() < 65536 ? 2 : 3);
  out.insert(out.end(), base.begin(), base.end());
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

bool IsMini(const Bytes& hunk) {
  for (std::size_t i = 8; i < hunk.size(); ++i)
    if (hunk[i] != hunk[i % 8]) return false;
  return true;
}

}  // namespace

Bytes CompressHunk(std::uint32_t codec, const Bytes& hunk) {
  if (codec == ChdTag("zlib")) return RawDeflate(hunk);
  if (codec == ChdTag("zstd")) return Zstd(hunk);
  if (codec == ChdTag("lzma")) return RawLzma(hunk);
  if (codec == ChdTag("cdzl")) return CdStreams(hunk, RawDeflate);
  if (codec == ChdTag("cdzs")) return CdStreams(hunk, Zstd);
  ADD_FAILURE() << "the tests compress no " << ChdTagText(codec);
  return {};
}

Bytes WriteChd(const ChdImage& image) { return image.version == 5 ? WriteVersion5(image) : WriteVersion3Or4(image); }

Bytes TrackText(const std::string& text) {
  Bytes data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

ChdImage PlanChd(const Bytes& logical, std::uint64_t logicalBytes, int version, std::uint32_t hunkBytes,
                 const std::array<std::uint32_t, 4>& codecs, std::vector<ChdMetadataEntry> metadata) {
  ChdImage image;
  image.version = version;
  image.hunkBytes = hunkBytes;
  image.logicalBytes = logicalBytes;
  image.codecs = codecs;
  image.metadata = std::move(metadata);
  Sha1 sha1;
  sha1.Add(std::span(logical).first(static_cast<std::size_t>(logicalBytes)));
  image.rawSha1 = sha1.Finish();
  // Codecs count up to the first zero. Versions 3 and 4 have one compressor for the file, so
  // `codecs` does not affect how their hunks are written.
  int slots = 0;
  while (slots < 4 && codecs[static_cast<std::size_t>(slots)] != 0) ++slots;
  if (version < 5) slots = image.compression == 0 ? 0 : 1;
  std::vector<Bytes> seen;
  for (std::size_t h = 0; h * hunkBytes < logicalBytes; ++h) {
    Bytes hunk(hunkBytes);
    const std::size_t at = h * hunkBytes;
    std::copy(logical.begin() + static_cast<std::ptrdiff_t>(at),
              logical.begin() + static_cast<std::ptrdiff_t>(std::min(logical.size(), at + hunkBytes)), hunk.begin());
    WrittenHunk written;
    written.crc = version == 5 ? ChdCrc16(hunk) : static_cast<std::uint32_t>(crc32(0, hunk.data(), hunkBytes));
    // Without a match this is h itself, as `seen` holds one entry for each hunk before. A match is
    // the first of its kind, so a copy never refers to another copy.
    const auto earlier = static_cast<std::uint64_t>(std::find(seen.begin(), seen.end(), hunk) - seen.begin());
    seen.push_back(hunk);
    // Repeats are tested first, so a mini hunk seen before becomes a copy as well.
    if (earlier < h) {
      written.type = version == 5 ? 5 : 4;
      written.ref = earlier;
      written.crc = 0;
    } else if (version < 5 && IsMini(hunk)) {
      written.type = 3;
      written.ref = BigEndian(hunk, 0, 8);
    } else if (h % 5 == 4 || slots == 0) {
      written.type = version == 5 ? 4 : 2;
      written.payload = hunk;
    } else {
      // With two codecs, hunks 0 to 3 take slots 0, 1, 0, 1, hunk 4 is stored and hunk 5 takes
      // slot 1, repeats aside.
      const int slot = static_cast<int>(h % static_cast<std::size_t>(slots));
      written.type = version == 5 ? slot : 1;
      written.payload = CompressHunk(version == 5 ? codecs[static_cast<std::size_t>(slot)] : ChdTag("zlib"), hunk);
    }
    image.hunks.push_back(std::move(written));
  }
  return image;
}
