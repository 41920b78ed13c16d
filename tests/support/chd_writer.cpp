/*
 * Builds CHD files in memory for the tests, with a separate layout for v5 and for v3/v4. A cue
 * sheet and its BIN become tracks, the tracks become one run of padded 2448-byte frames, and ChdOf
 * or ChdPlanned cuts that run into hunks, each stored, compressed or expressed as a reference. The
 * result is a ChdFileModel that a test may alter before ChdBytes turns it into the file. Offsets,
 * lengths and checksums are worked out at that last step unless the model carries a value set by
 * hand, which then wins. The SHA-1s are fixed earlier, by FinishImage, and later edits to the
 * model do not renew them.
 */
#include "tests/support/chd_writer.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "tests/support/cd_ecc.h"
#include "tests/support/disc_images.h"

namespace {

// Bits written most significant first, as the compressed hunk map stores them.
class BitWriter {
 public:
  // Takes the low `width` bits of `value`, so higher bits are dropped and a width of 0 writes
  // nothing. Put(1, 4) followed by Put(2, 4) gives the single byte 0x12.
  void Put(std::uint64_t value, int width) {
    for (int bit = width - 1; bit >= 0; --bit) {
      // A new byte starts as zero just when the previous one is full, so the last byte is already
      // padded with zero bits and needs no flush.
      if (used_ % 8 == 0) bytes_.push_back(0);
      if (value >> bit & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  // Bits written so far; its remainder by 8 is the place of the next bit in the last byte.
  std::size_t used_ = 0;
};

// The bits `value` takes, 0 for 0.
int BitsFor(std::uint64_t value) {
  // Counts up until the shift leaves nothing: 5 gives 3, since 5 >> 2 is 1 and 5 >> 3 is 0.
  int bits = 0;
  while (value >> bits) ++bits;
  return bits;
}

// One sector with the 96 subcode bytes behind it. Each sector takes a whole frame whatever its own
// data size is.
constexpr std::uint32_t FrameBytes = 2448;
constexpr std::uint32_t SectorPart = 2352;  // of each frame: what the CD codecs compress apart from the subcode
constexpr std::uint32_t SubcodePart = FrameBytes - SectorPart;
constexpr std::size_t V5HeaderBytes = 124;

// Bytes one sector of a CHD track type takes in the BIN. An unknown type throws, since a guessed
// size would shift each sector read after it.
std::uint32_t DataSizeOf(const std::string& type) {
  static const std::map<std::string, std::uint32_t> sizes{
      {"MODE1", 2048},       {"MODE1_RAW", 2352},   {"MODE2", 2336},          {"MODE2_FORM1", 2048},
      {"MODE2_FORM2", 2324}, {"MODE2_RAW", 2352},   {"MODE2_FORM_MIX", 2336}, {"AUDIO", 2352}};
  const auto found = sizes.find(type);
  if (found == sizes.end()) throw std::invalid_argument("no CHD track type " + type);
  return found->second;
}

// A cue sheet names a mode with its sector size, a CHD by a word of its own. Each result here is
// also a key of DataSizeOf, which ChdTracksOfSheet relies on.
std::string TypeOfSheetMode(const std::string& mode) {
  static const std::map<std::string, std::string> types{{"MODE1/2048", "MODE1"},  {"MODE1/2352", "MODE1_RAW"},
                                                        {"MODE2/2336", "MODE2"},  {"MODE2/2352", "MODE2_RAW"},
                                                        {"AUDIO", "AUDIO"}};
  const auto found = types.find(mode);
  if (found == types.end()) throw std::invalid_argument("no CHD track type for " + mode);
  return found->second;
}

// Turns mm:ss:ff into sectors at 75 a second: "00:02:00" gives (0 * 60 + 2) * 75 + 0 = 150. A part
// that cannot be read counts as 0.
std::int64_t FramesOfTime(const std::string& msf) {
  int m = 0, s = 0, f = 0;
  char colon = 0;
  std::istringstream(msf) >> m >> colon >> s >> colon >> f;
  return (m * 60 + s) * 75 + f;
}

// Rounds up to a multiple of 4 frames: 5 gives 8, while 4 and 0 stay as they are.
std::int64_t PaddedFrames(std::int64_t frames) { return (frames + 3) / 4 * 4; }

// CRC-16 with polynomial 0x1021, starting at 0xFFFF, high bit first and with no final inversion.
// It serves both the v5 hunks and the expanded v5 map, and for no bytes it returns 0xFFFF.
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t size) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
    // The cast back to 16 bits discards the bit shifted out at the top, which has already decided
    // whether the polynomial is applied.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::uint32_t Crc32(const Bytes& bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes Deflated(const Bytes& bytes) {
  z_stream stream{};
  // Negative window bits ask zlib for a raw deflate stream, without the zlib header and checksum.
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // With room for deflateBound bytes, one deflate call with Z_FINISH can end the stream, so no
  // loop is needed.
  Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // total_out has to be read before deflateEnd, and the result is checked only after it, so that a
  // failure does not leak the encoder's state.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

Bytes Zstandard(const Bytes& bytes) {
  // The buffer has the worst-case size at first and is cut to the size ZSTD_compress returns, once
  // that is known not to be an error code.
  Bytes out(ZSTD_compressBound(bytes.size()));
  const std::size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
  if (ZSTD_isError(size)) throw std::runtime_error("zstd");
  out.resize(size);
  return out;
}

// Raw LZMA1 with the CHD codecs' properties; the encoder ends the stream
// with its end marker, which the decoder never needs to reach.
Bytes RawLzma(const Bytes& bytes) {
  lzma_options_lzma options{};
  // The preset fills in all the options, the dictionary size among them; the three set below it
  // then replace its values. A raw stream has no header to carry these, so a decoder must be set
  // up with matching ones.
  lzma_lzma_preset(&options, 6);
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma");
  // The room is a guess with a wide margin, not a bound from the library. Should it run out, the
  // result is not LZMA_STREAM_END and the function throws instead of returning a cut stream.
  Bytes out(bytes.size() + bytes.size() / 2 + 1024);
  stream.next_in = bytes.data();
  stream.avail_in = bytes.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  out.resize(stream.total_out);
  lzma_end(&stream);
  if (result != LZMA_STREAM_END) throw std::runtime_error("lzma");
  return out;
}

// A CD codec's hunk: the bitmap of frames whose sync and ECC are left out
// to be rebuilt, the length of the sector stream, the sector stream, the
// subcode stream.
Bytes CdCodecHunk(const Bytes& hunk, Bytes (*compress)(const Bytes&)) {
  // The hunk must be a whole number of frames, as bytes past the last whole frame would be left
  // out.
  const std::size_t frames = hunk.size() / FrameBytes;
  Bytes bitmap((frames + 7) / 8, 0), sectors, subcode;
  for (std::size_t f = 0; f < frames; ++f) {
    const auto frame = hunk.begin() + static_cast<std::ptrdiff_t>(f * FrameBytes);
    Bytes sector(frame, frame + SectorPart);
    if (HasSoundEcc(sector)) {
      // Frames are marked from the lowest bit up: frame 0 is bit 0 of the first byte, frame 9 is
      // bit 1 of the second.
      bitmap[f / 8] |= static_cast<std::uint8_t>(1 << (f % 8));
      // Only a sector whose sync and parity can be worked out again from the rest is blanked.
      // Blanking any other would lose its bytes, because its bit in the bitmap stays clear.
      std::fill(sector.begin(), sector.begin() + 12, 0);
      std::fill(sector.begin() + 0x81C, sector.begin() + 0x930, 0);
    }
    sectors.insert(sectors.end(), sector.begin(), sector.end());
    subcode.insert(subcode.end(), frame + SectorPart, frame + FrameBytes);
  }
  const Bytes sectorStream = compress(sectors);
  Bytes out = bitmap;
  // The width of the length follows the size of the unpacked hunk, not of the stream: 8 frames are
  // 19584 bytes and take 2 bytes, 27 frames are 66096 and take 3. The subcode stream gets no
  // length, as it runs to the end of the hunk's data.
  AppendBigEndian(out, sectorStream.size(), hunk.size() < 65536 ? 2 : 3);
  out.insert(out.end(), sectorStream.begin(), sectorStream.end());
  const Bytes subcodeStream = compress(subcode);
  out.insert(out.end(), subcodeStream.begin(), subcodeStream.end());
  return out;
}

// The v3 and v4 layouts compress with zlib. V5None shares that branch, but HunkOf and SetHeaderOf
// deal with it without asking for a codec.
std::uint32_t CodecOf(ChdLayout layout) {
  switch (layout) {
    case ChdLayout::V5Cdzs: return ChdFourCc("cdzs");
    case ChdLayout::V5Cdzl: return ChdFourCc("cdzl");
    case ChdLayout::V5Zstd: return ChdFourCc("zstd");
    case ChdLayout::V5None:
    case ChdLayout::V4Zlib:
    case ChdLayout::V3Zlib: break;
  }
  return ChdFourCc("zlib");
}

// The 8-byte value a hunk repeats from end to end, if it does.
std::optional<std::uint64_t> RepeatedValue(const Bytes& hunk) {
  // Compares each byte with its counterpart in the first eight, so the hunk must hold at least 8
  // bytes. A length that is no multiple of 8 is compared to its end as well.
  for (std::size_t i = 8; i < hunk.size(); ++i)
    if (hunk[i] != hunk[i % 8]) return std::nullopt;
  std::uint64_t value = 0;
  // The first byte becomes the highest, so that writing the value big-endian gives the hunk's
  // first eight bytes back.
  for (int i = 0; i < 8; ++i) value = value << 8 | hunk[i];
  return value;
}

// Hunk `index` of the logical data, the tail past its end zero.
Bytes HunkAt(const Bytes& logical, std::size_t index, std::uint32_t hunkBytes) {
  // The start must lie within the data, which the callers' loops ensure; only the end is clamped.
  // With 9792 bytes of data and hunks of 19584, hunk 0 is half data and half zeros.
  const std::size_t start = index * hunkBytes, end = std::min<std::size_t>(start + hunkBytes, logical.size());
  Bytes hunk(logical.begin() + static_cast<std::ptrdiff_t>(start), logical.begin() + static_cast<std::ptrdiff_t>(end));
  hunk.resize(hunkBytes, 0);
  return hunk;
}

// v5 keeps 16 bits of CRC for a hunk, v3 and v4 keep 32, so an entry's `crc` has a meaning only
// together with the version.
std::uint32_t HunkCrc(const Bytes& hunk, bool v5) { return v5 ? ChdHunkCrc16(hunk) : ChdHunkCrc32(hunk); }

// The entry of `hunk` in a v5 CHD of no codec: stored, or 0 for zeros.
ChdHunk UncompressedHunk(const Bytes& hunk, std::optional<std::uint64_t> value) {
  ChdHunk entry;
  entry.crc = HunkCrc(hunk, true);
  // An empty optional does not equal 0, so only a hunk of nothing but zeros passes. Mini serves as
  // a mark here: V5UncompressedBytes writes a 0 entry for it and no data.
  if (value == 0) entry.kind = ChdHunk::Kind::Mini;
  else entry.data = hunk;
  return entry;
}

// The entry of `hunk`; `earlier` is the first hunk that holds the same bytes.
ChdHunk HunkOf(const Bytes& hunk, ChdLayout layout, std::optional<std::size_t> earlier) {
  // The order of the cases below matters. V5None comes first because its map can hold no
  // references or codecs, and Mini comes before Self so that v3/v4 hunks of one repeated value
  // carry that value even when an equal hunk came earlier.
  const bool v5 = layout != ChdLayout::V4Zlib && layout != ChdLayout::V3Zlib;
  ChdHunk entry;
  entry.crc = HunkCrc(hunk, v5);
  const auto value = RepeatedValue(hunk);
  if (layout == ChdLayout::V5None) return UncompressedHunk(hunk, value);
  if (!v5 && value) {
    entry.kind = ChdHunk::Kind::Mini;
    entry.ref = *value;
    return entry;
  }
  if (earlier) {
    entry.kind = ChdHunk::Kind::Self;
    entry.ref = *earlier;
    return entry;
  }
  Bytes compressed = ChdCompressed(CodecOf(layout), hunk);
  // Compression must win by at least a byte. A result of equal or greater size is dropped and the
  // hunk's own bytes are kept.
  if (compressed.size() < hunk.size()) {
    entry.kind = ChdHunk::Kind::Codec;
    entry.data = std::move(compressed);
  } else {
    entry.data = hunk;
  }
  return entry;
}

void SetVersion(ChdFileModel& image, int version) {
  image.version = version;
  // These are the sizes of the headers V34Bytes and V5Header write. The field is only written out,
  // never used to place anything, so a test can change it without moving the data.
  image.headerLength = version == 3 ? 120 : version == 4 ? 108 : 124;
}

void SetHeaderOf(ChdFileModel& image, ChdLayout layout) {
  switch (layout) {
    case ChdLayout::V5Cdzs:
    case ChdLayout::V5Zstd:
    // Fills the first of the four codec slots and zeroes the rest; hunks compressed by HunkOf
    // refer to that first slot.
    case ChdLayout::V5Cdzl: image.codecs = {CodecOf(layout)}; break;
    case ChdLayout::V5None: break;
    case ChdLayout::V4Zlib: SetVersion(image, 4); break;
    case ChdLayout::V3Zlib: SetVersion(image, 3); break;
  }
}

// The raw and overall SHA-1 of `logical` and the image's metadata, and the
// v3/v4 hunk count.
void FinishImage(ChdFileModel& image, const Bytes& logical) {
  // Runs once hunks and metadata are complete. The raw SHA-1 must be set before the overall one,
  // because ChdOverallSha1 reads it from the image; for v3 the two are the same.
  image.totalHunks = static_cast<std::uint32_t>(image.hunks.size());
  image.rawSha1 = Sha1Of(logical);
  image.overallSha1 = image.version == 3 ? image.rawSha1 : ChdOverallSha1(image);
}

// A length set by hand changes what the map says, while the bytes written remain those in `data`.
std::uint64_t HunkLength(const ChdHunk& hunk) { return hunk.length.value_or(hunk.data.size()); }

// The other kinds live in the map alone: a reference or a repeated value takes no room among the
// hunk data.
bool HoldsData(const ChdHunk& hunk) {
  return hunk.kind == ChdHunk::Kind::Codec || hunk.kind == ChdHunk::Kind::Stored;
}

// The hunk data back to back, and where each hunk's bytes begin.
Bytes HunkData(const ChdFileModel& image, std::uint64_t start, std::vector<std::uint64_t>& offsets) {
  Bytes data;
  for (const ChdHunk& hunk : image.hunks) {
    // Each hunk gets an offset, even one without data, so that `offsets` can be indexed by hunk.
    // With start 1000 and hunks of 10 bytes, none and 20 bytes, the offsets are 1000, 1010 and
    // 1010. The vector must come in empty.
    offsets.push_back(start + data.size());
    if (HoldsData(hunk)) data.insert(data.end(), hunk.data.begin(), hunk.data.end());
  }
  return data;
}

Bytes MetadataBytes(const ChdFileModel& image, std::uint64_t start) {
  std::vector<std::uint64_t> offsets;
  std::uint64_t at = start;
  for (const ChdMetadata& entry : image.metadata) {
    offsets.push_back(at);
    // Each entry has a 16-byte head: tag 4, flags 1, length 3, offset of the next entry 8. With
    // start 124 and a first entry of 50 bytes, the second lies at 190.
    at += 16 + entry.data.size();
  }
  Bytes bytes;
  for (std::size_t i = 0; i < image.metadata.size(); ++i) {
    const ChdMetadata& entry = image.metadata[i];
    // The entries form a linked list by file offset that ends with 0. All the offsets are gathered
    // first, since a link set by hand may point to any entry, backwards too.
    std::uint64_t next = i + 1 < offsets.size() ? offsets[i + 1] : 0;
    if (entry.nextEntry) next = offsets.at(*entry.nextEntry);
    // Checked last, so a raw offset wins over a link to an entry. `nextEntry` must name an
    // existing entry, or at() throws.
    if (entry.nextOffset) next = *entry.nextOffset;
    AppendBigEndian(bytes, entry.tag, 4);
    bytes.push_back(entry.flags);
    AppendBigEndian(bytes, entry.length.value_or(static_cast<std::uint32_t>(entry.data.size())), 3);
    AppendBigEndian(bytes, next, 8);
    bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
  }
  return bytes;
}

std::uint64_t FirstMetadataOffset(const ChdFileModel& image, std::uint64_t start) {
  // An offset set by hand is used even when there is no metadata; otherwise 0 stands for an empty
  // list.
  if (image.metadataOffset) return *image.metadataOffset;
  return image.metadata.empty() ? 0 : start;
}

std::uint8_t V5Type(const ChdHunk& hunk) {
  // A type set by hand overrides the kind, which is how the pseudo-types get into the map. The
  // kind still decides which fields V5Map writes.
  if (hunk.type) return *hunk.type;
  switch (hunk.kind) {
    // A compressed hunk's type is the codec slot it was packed with, so `slot` must match the
    // codec's place in the header.
    case ChdHunk::Kind::Codec: return static_cast<std::uint8_t>(hunk.slot);
    case ChdHunk::Kind::Stored: return 4;
    case ChdHunk::Kind::Self: return 5;
    case ChdHunk::Kind::Parent: return 6;
    case ChdHunk::Kind::Mini: break;
  }
  throw std::invalid_argument("no mini hunks in CHD v5");
}

// Whether a copy or parent reference codes its `ref`: the pseudo-types
// (9 to 13) do not.
bool CodesRef(const ChdHunk& hunk) { return V5Type(hunk) <= 6; }

// The type an entry has once the reader has expanded it, which the map's
// CRC covers.
std::uint8_t ExpandedType(const ChdHunk& hunk) {
  // The kind is looked at before the hand-set type, so a copy written with pseudo-type 9 counts as
  // a plain 5 in the CRC.
  if (hunk.kind == ChdHunk::Kind::Self) return 5;
  if (hunk.kind == ChdHunk::Kind::Parent) return 6;
  return V5Type(hunk);
}

// The type of each hunk, a 4-bit code each; with `typeRuns`, a type that
// repeats as a run: the type, then 7 and a count (3 to 18 hunks in all) or
// 8 and two (19 to 274).
void PutTypes(BitWriter& bits, const ChdFileModel& image) {
  for (std::size_t h = 0; h < image.hunks.size();) {
    const std::uint8_t type = V5Type(image.hunks[h]);
    std::size_t same = 1;
    while (image.typeRuns && h + same < image.hunks.size() && V5Type(image.hunks[h + same]) == type) ++same;
    h += same;
    bits.Put(type, 4);
    // `more` counts the hunks after the one whose type was just written. For 300 equal hunks it
    // starts at 299: a run of 274 is written as 8, 15, 15, then the remaining 25 as 8, 0, 6.
    for (std::size_t more = same - 1; more > 0;) {
      const std::size_t run = std::min<std::size_t>(more, 274);
      if (run >= 19) {
        bits.Put(8, 4), bits.Put((run - 19) >> 4, 4), bits.Put((run - 19) & 15, 4);
      } else if (run >= 3) {
        bits.Put(7, 4), bits.Put(run - 3, 4);
      } else {
        // One or two repeats are below the shortest run and are written out as plain types.
        for (std::size_t i = 0; i < run; ++i) bits.Put(type, 4);
      }
      more -= run;
    }
  }
}

// The map header and bit stream: every code length 4 (so a type's code is
// the type itself), one type a hunk with no runs, then each hunk's fields.
Bytes V5Map(const ChdFileModel& image, std::uint64_t firstHunk) {
  // A field has one width for the whole map, enough for its largest value: a longest hunk of 5000
  // bytes makes each length 13 bits. If the only copies refer to hunk 0, the width is 0 and their
  // references take no bits.
  int lengthBits = 0, selfBits = 0, parentBits = 0;
  for (const ChdHunk& hunk : image.hunks) {
    if (hunk.kind == ChdHunk::Kind::Codec) lengthBits = std::max(lengthBits, BitsFor(HunkLength(hunk)));
    if (hunk.kind == ChdHunk::Kind::Self && CodesRef(hunk)) selfBits = std::max(selfBits, BitsFor(hunk.ref));
    if (hunk.kind == ChdHunk::Kind::Parent && CodesRef(hunk)) parentBits = std::max(parentBits, BitsFor(hunk.ref));
  }
  BitWriter bits;
  std::array<std::uint8_t, 16> lengths;
  // Sixteen codes of 4 bits each fill the code space exactly, so the canonical code of each type
  // equals its number. PutTypes counts on that and writes 4-bit codes even if a test sets other
  // lengths here.
  lengths.fill(4);
  for (std::uint8_t length : image.typeCodeLengths.value_or(lengths)) {
    bits.Put(length, 4);
    if (length == 1) bits.Put(1, 4);  // a plain 1 is the escape to a run
  }
  PutTypes(bits, image);
  // The fields, and the map as a reader expands it, which the CRC covers.
  Bytes expanded;
  // The map gives only the first data offset; a reader finds the others by adding up lengths. This
  // does the same with the lengths as written in the map, so the expanded map agrees with it even
  // where a length was set by hand.
  std::uint64_t at = firstHunk;
  for (const ChdHunk& hunk : image.hunks) {
    const std::uint8_t type = ExpandedType(hunk);
    std::uint64_t length = 0, offset = hunk.ref;
    std::uint16_t crc = 0;
    if (hunk.kind == ChdHunk::Kind::Codec || hunk.kind == ChdHunk::Kind::Stored) {
      // A stored hunk always counts as a whole hunk, so its length is not put into the bit stream,
      // only its CRC.
      length = hunk.kind == ChdHunk::Kind::Stored ? image.hunkBytes : HunkLength(hunk);
      offset = at;
      at += length;
      crc = static_cast<std::uint16_t>(hunk.crc);
      if (hunk.kind == ChdHunk::Kind::Codec) bits.Put(length, lengthBits);
      bits.Put(crc, 16);
    }
    if (hunk.kind == ChdHunk::Kind::Self && CodesRef(hunk)) bits.Put(hunk.ref, selfBits);
    if (hunk.kind == ChdHunk::Kind::Parent && CodesRef(hunk)) bits.Put(hunk.ref, parentBits);
    // Twelve bytes a hunk: type 1, length 3, offset 6, CRC 2. Copies and parent references have
    // length and CRC 0 and their `ref` in place of the offset.
    expanded.push_back(type);
    AppendBigEndian(expanded, length, 3);
    AppendBigEndian(expanded, offset, 6);
    AppendBigEndian(expanded, crc, 2);
  }
  Bytes map;
  // The map's own header takes 16 bytes: the size of the bit stream, the first data offset, the
  // CRC, the three field widths and a zero byte.
  AppendBigEndian(map, bits.Data().size(), 4);
  AppendBigEndian(map, firstHunk, 6);
  AppendBigEndian(map, image.mapCrc.value_or(Crc16(expanded.data(), expanded.size())), 2);
  map.insert(map.end(), {static_cast<std::uint8_t>(lengthBits), static_cast<std::uint8_t>(selfBits),
                         static_cast<std::uint8_t>(parentBits), 0});
  map.insert(map.end(), bits.Data().begin(), bits.Data().end());
  return map;
}

void AppendDigest(Bytes& bytes, const Sha1Bytes& digest) { bytes.insert(bytes.end(), digest.begin(), digest.end()); }

// The file's first bytes.
Bytes Signature() {
  const char* tag = "MComprHD";
  return Bytes(tag, tag + 8);
}

// The v5 header, the map and the first metadata entry at `mapAt` and
// `metadataAt` unless set by hand.
Bytes V5Header(const ChdFileModel& image, std::uint64_t mapAt, std::uint64_t metadataAt) {
  // The fields written here add up to the 124 bytes of V5HeaderBytes, from which the callers
  // compute the offsets; a field added or widened must change that constant too.
  Bytes file = Signature();
  AppendBigEndian(file, image.headerLength, 4);
  AppendBigEndian(file, static_cast<std::uint32_t>(image.version), 4);
  for (std::uint32_t codec : image.codecs) AppendBigEndian(file, codec, 4);
  AppendBigEndian(file, image.logicalBytes, 8);
  AppendBigEndian(file, image.mapOffset.value_or(mapAt), 8);
  AppendBigEndian(file, FirstMetadataOffset(image, metadataAt), 8);
  AppendBigEndian(file, image.hunkBytes, 4);
  AppendBigEndian(file, image.unitBytes, 4);
  AppendDigest(file, image.rawSha1);
  AppendDigest(file, image.overallSha1);
  AppendDigest(file, image.parentSha1);
  return file;
}

// Without a codec: header, the map of a 4-byte entry a hunk (where the hunk
// lies, in hunks; 0 for a hunk of zeros), metadata, and the stored hunks
// each at a multiple of the hunk size.
Bytes V5UncompressedBytes(const ChdFileModel& image) {
  const std::uint64_t mapAt = V5HeaderBytes, metadataAt = mapAt + 4 * image.hunks.size();
  const Bytes metadata = MetadataBytes(image, metadataAt);
  Bytes map, data;
  // Rounds up to the first whole block behind the metadata. With 264 bytes in front and hunks of
  // 19584 this is block 1. It can never be 0, as the header takes room, which leaves 0 free to
  // mean a hunk of zeros.
  std::uint64_t block = (metadataAt + metadata.size() + image.hunkBytes - 1) / image.hunkBytes;
  const std::uint64_t firstBlock = block;
  for (const ChdHunk& hunk : image.hunks) {
    if (hunk.kind != ChdHunk::Kind::Stored) {
      AppendBigEndian(map, 0, 4);
      continue;
    }
    AppendBigEndian(map, block++, 4);
    data.insert(data.end(), hunk.data.begin(), hunk.data.end());
    // `block` has already moved on, so this pads the data to the end of the hunk just added.
    data.resize((block - firstBlock) * image.hunkBytes, 0);
  }
  const Bytes file = V5Header(image, mapAt, metadataAt);
  Bytes out = Concat({file, map, metadata});
  // Fills the gap up to the first block, so that block numbers times the hunk size are true file
  // offsets.
  out.resize(firstBlock * image.hunkBytes, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Header, metadata, hunks, and the map last, as chdman lays them out.
Bytes V5Bytes(const ChdFileModel& image) {
  // The first codec slot alone decides the layout: with 0 there, the map has plain 4-byte entries
  // and no bit stream.
  if (image.codecs[0] == 0) return V5UncompressedBytes(image);
  const Bytes metadata = MetadataBytes(image, V5HeaderBytes);
  std::vector<std::uint64_t> offsets;
  const Bytes data = HunkData(image, V5HeaderBytes + metadata.size(), offsets);
  const auto first = std::find_if(image.hunks.begin(), image.hunks.end(), HoldsData);
  // Leading hunks without data are passed over, as the lengths are added up from the first hunk
  // that has bytes in the file. With no such hunk the offset is 0.
  const std::uint64_t firstHunk = image.firstHunkOffset.value_or(
      first == image.hunks.end() ? 0 : offsets[static_cast<std::size_t>(first - image.hunks.begin())]);
  const std::uint64_t mapAt = V5HeaderBytes + metadata.size() + data.size();
  const Bytes file = V5Header(image, mapAt, V5HeaderBytes);
  return Concat({file, metadata, data, V5Map(image, firstHunk)});
}

std::uint8_t V34Type(ChdHunk::Kind kind) {
  switch (kind) {
    case ChdHunk::Kind::Codec: return 1;
    case ChdHunk::Kind::Stored: return 2;
    case ChdHunk::Kind::Mini: return 3;
    case ChdHunk::Kind::Self: return 4;
    case ChdHunk::Kind::Parent: return 5;
  }
  return 0;
}

Bytes V34Map(const ChdFileModel& image, const std::vector<std::uint64_t>& offsets) {
  Bytes map;
  for (std::size_t h = 0; h < image.hunks.size(); ++h) {
    const ChdHunk& hunk = image.hunks[h];
    const std::uint64_t length = HoldsData(hunk) ? HunkLength(hunk) : 0;
    // One field with three uses: the file offset of the hunk's data, the number of the hunk copied
    // or referred to, or the repeated value itself for a mini hunk.
    AppendBigEndian(map, hunk.offset.value_or(HoldsData(hunk) ? offsets[h] : hunk.ref), 8);
    AppendBigEndian(map, hunk.crc, 4);
    // The 24-bit length is split, the low 16 bits first and the top 8 after them: 0x12345 becomes
    // 0x2345 and then 0x01.
    AppendBigEndian(map, length & 0xFFFF, 2);
    map.push_back(static_cast<std::uint8_t>(length >> 16));
    // The type shares its byte with flag 0x10, set when the entry's CRC is not to be checked.
    map.push_back(static_cast<std::uint8_t>(hunk.type.value_or(V34Type(hunk.kind)) | (hunk.crcChecked ? 0 : 0x10)));
  }
  if (image.endOfListCookie) {
    // Fifteen letters and the closing zero make exactly one 16-byte map entry, which V34Bytes
    // counts in the size of the map.
    const char cookie[16] = "EndOfListCookie";
    map.insert(map.end(), cookie, cookie + 16);
  }
  return map;
}

// Header, map, metadata, hunks.
Bytes V34Bytes(const ChdFileModel& image) {
  const std::size_t headerBytes = image.version == 3 ? 120 : 108;
  // The map stands before the metadata and the hunks, so its size must be known before any offset
  // is computed; it has to match what V34Map writes.
  const std::size_t mapBytes = image.hunks.size() * 16 + (image.endOfListCookie ? 16 : 0);
  const Bytes metadata = MetadataBytes(image, headerBytes + mapBytes);
  std::vector<std::uint64_t> offsets;
  const Bytes data = HunkData(image, headerBytes + mapBytes + metadata.size(), offsets);
  Bytes file = Signature();
  AppendBigEndian(file, image.headerLength, 4);
  AppendBigEndian(file, static_cast<std::uint32_t>(image.version), 4);
  AppendBigEndian(file, image.flags, 4);
  AppendBigEndian(file, image.compression, 4);
  AppendBigEndian(file, image.totalHunks, 4);
  AppendBigEndian(file, image.logicalBytes, 8);
  AppendBigEndian(file, FirstMetadataOffset(image, headerBytes + mapBytes), 8);
  // The versions differ from here on: v3 has room for MD5s and one SHA-1 of its own, v4 puts the
  // overall SHA-1 first and the raw one last.
  if (image.version == 3) {
    file.resize(file.size() + 32, 0);  // the MD5s of the data and of the parent, not recorded here
    AppendBigEndian(file, image.hunkBytes, 4);
    AppendDigest(file, image.rawSha1);
    AppendDigest(file, image.parentSha1);
  } else {
    AppendBigEndian(file, image.hunkBytes, 4);
    AppendDigest(file, image.overallSha1);
    AppendDigest(file, image.parentSha1);
    AppendDigest(file, image.rawSha1);
  }
  return Concat({file, V34Map(image, offsets), metadata, data});
}

}  // namespace

std::uint32_t ChdFourCc(const char (&tag)[5]) {
  // Packs the letters big-endian, "zlib" giving 0x7A6C6962. The parameter type admits only four
  // characters and their closing zero.
  return std::uint32_t{static_cast<std::uint8_t>(tag[0])} << 24 | std::uint32_t{static_cast<std::uint8_t>(tag[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(tag[2])} << 8 | static_cast<std::uint8_t>(tag[3]);
}

std::vector<ChdDiscTrack> ChdTracksOfSheet(const std::string& sheet, std::uint64_t binBytes) {
  std::vector<ChdDiscTrack> tracks;
  // Holds -1 until the track's first INDEX 00 or 01 line. The sheet must give each track one, as
  // lengths are differences between neighbouring starts.
  std::vector<std::int64_t> starts;  // each track's first sector in the BIN
  std::istringstream lines(sheet);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string keyword, first, second;
    words >> keyword >> first >> second;
    if (keyword == "TRACK") {
      tracks.push_back({TypeOfSheetMode(second), 0, 0, false, 0});
      starts.push_back(-1);
    } else if (keyword == "INDEX" && !tracks.empty() && (first == "00" || first == "01")) {
      const std::int64_t at = FramesOfTime(second);
      if (starts.back() < 0) starts.back() = at;
      // Only a track whose INDEX 00 came before has a start below its INDEX 01. With 10:00:00 and
      // 10:02:00 the track starts at 45000 and has a pregap of 150 held in the BIN; a PREGAP line
      // leaves `pregapHeld` false.
      if (first == "01" && at > starts.back()) tracks.back().pregap = at - starts.back(), tracks.back().pregapHeld = true;
    } else if (keyword == "PREGAP" && !tracks.empty()) {
      tracks.back().pregap = FramesOfTime(first);
    } else if (keyword == "POSTGAP" && !tracks.empty()) {
      tracks.back().postgap = FramesOfTime(first);
    }
  }
  std::uint64_t bytesBefore = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const std::uint32_t size = DataSizeOf(tracks[t].type);
    // A track reaches to the next one's start, its held pregap included. The last has no successor
    // and takes the whole sectors left in the BIN, hence the running byte count with each track's
    // own sector size.
    tracks[t].frames = t + 1 < tracks.size() ? starts[t + 1] - starts[t]
                                             : static_cast<std::int64_t>((binBytes - bytesBefore) / size);
    bytesBefore += static_cast<std::uint64_t>(tracks[t].frames) * size;
  }
  return tracks;
}

Bytes ChdTrackText(int number, const ChdDiscTrack& track, bool older) {
  std::string text = "TRACK:" + std::to_string(number) + " TYPE:" + track.type +
                     " SUBTYPE:NONE FRAMES:" + std::to_string(track.frames);
  // The older form ends after the frame count. In the newer one a V before the pregap type says
  // that the pregap's sectors are in the track's data, as in PGTYPE:VAUDIO.
  if (!older)
    text += " PREGAP:" + std::to_string(track.pregap) +
            " PGTYPE:" + (track.pregapHeld && track.pregap > 0 ? "V" + track.type : std::string("MODE1")) +
            " PGSUB:NONE POSTGAP:" + std::to_string(track.postgap);
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

Bytes ChdLogicalData(const Bytes& bin, const std::vector<ChdDiscTrack>& tracks) {
  Bytes data;
  std::size_t at = 0;
  for (const ChdDiscTrack& track : tracks) {
    const std::uint32_t size = DataSizeOf(track.type);
    for (std::int64_t f = 0; f < track.frames; ++f, at += size) {
      if (at + size > bin.size()) throw std::invalid_argument("the tracks need more than the BIN holds");
      // Remembers where the frame starts, so that the resize below zero-fills it to 2448 bytes,
      // whatever the sector size, and the swap touches only the sector's bytes.
      const std::size_t frame = data.size();
      data.insert(data.end(), bin.begin() + static_cast<std::ptrdiff_t>(at),
                  bin.begin() + static_cast<std::ptrdiff_t>(at + size));
      data.resize(frame + FrameBytes, 0);
      if (track.type == "AUDIO")  // big-endian samples in a CHD
        for (std::size_t i = frame; i + 1 < frame + size; i += 2) std::swap(data[i], data[i + 1]);
    }
    // Padding adds zero frames to the CHD but does not move `at`, as the BIN has none: a track of
    // 5 sectors takes 8 frames here and the next track still starts at its sixth sector.
    data.resize(data.size() + static_cast<std::size_t>(PaddedFrames(track.frames) - track.frames) * FrameBytes, 0);
  }
  return data;
}

ChdFileModel ChdOf(const Bytes& bin, const std::vector<ChdDiscTrack>& tracks, ChdLayout layout, int hunkFrames) {
  ChdFileModel image;
  SetHeaderOf(image, layout);
  const Bytes logical = ChdLogicalData(bin, tracks);
  image.logicalBytes = logical.size();
  image.hunkBytes = static_cast<std::uint32_t>(hunkFrames) * FrameBytes;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    ChdMetadata& entry = image.metadata.emplace_back();
    entry.tag = ChdFourCc("CHT2");
    entry.data = ChdTrackText(static_cast<int>(t + 1), tracks[t]);
  }
  std::unordered_map<std::string, std::size_t> seen;  // hunk bytes -> the first hunk holding them
  for (std::size_t index = 0; index * image.hunkBytes < logical.size(); ++index) {
    const Bytes hunk = HunkAt(logical, index, image.hunkBytes);
    // emplace leaves an existing key alone, so `earlier` leads to the first hunk with these bytes,
    // and copies refer to that one and not to another copy.
    const auto [earlier, isNew] = seen.emplace(std::string(hunk.begin(), hunk.end()), image.hunks.size());
    image.hunks.push_back(HunkOf(hunk, layout, isNew ? std::nullopt : std::optional(earlier->second)));
  }
  FinishImage(image, logical);
  return image;
}

Sha1Bytes ChdOverallSha1(const ChdFileModel& image) {
  std::vector<Bytes> records;
  for (const ChdMetadata& entry : image.metadata) {
    // Only entries with flag 0x01 are covered by the overall SHA-1; the others can change without
    // affecting it.
    if (!(entry.flags & 0x01)) continue;
    Bytes record;
    AppendBigEndian(record, entry.tag, 4);
    AppendDigest(record, Sha1Of(entry.data));
    records.push_back(record);
  }
  // Sorting the 24-byte records of tag and digest makes the result independent of the order the
  // entries have in the file.
  std::sort(records.begin(), records.end());
  Bytes all(image.rawSha1.begin(), image.rawSha1.end());
  for (const Bytes& record : records) all.insert(all.end(), record.begin(), record.end());
  return Sha1Of(all);
}

void StoreChdHunks(ChdFileModel& image, const Bytes& logical, std::size_t step) {
  // Turns hunk 0 and each `step`-th one after it into a stored hunk; `step` must be at least 1 for
  // the loop to end. `logical` must be the data the image was made from, so that the SHA-1s and
  // the copies of these hunks stay true.
  for (std::size_t index = 0; index < image.hunks.size(); index += step) {
    ChdHunk& entry = image.hunks[index];
    entry.kind = ChdHunk::Kind::Stored;
    entry.data = HunkAt(logical, index, image.hunkBytes);
    entry.crc = HunkCrc(entry.data, image.version != 3 && image.version != 4);
  }
}

ChdFileModel ChdPlanned(const Bytes& logical, int version, std::uint32_t hunkBytes,
                        const std::array<std::uint32_t, 4>& codecs, std::vector<ChdMetadata> metadata) {
  ChdFileModel image;
  SetVersion(image, version);
  image.hunkBytes = hunkBytes;
  image.logicalBytes = logical.size();
  image.codecs = version == 5 ? codecs : std::array<std::uint32_t, 4>{};
  image.metadata = std::move(metadata);
  std::size_t slots = 0;
  while (slots < 4 && codecs[slots] != 0) ++slots;
  // Before v5 there is one codec, zlib, and `codecs` is ignored. Without this, v3 or v4 with an
  // empty list would be taken for a v5 CHD with no codec below.
  if (version < 5) slots = 1;
  const bool v5 = version == 5;
  std::unordered_map<std::string, std::size_t> seen;  // hunk bytes -> the first hunk holding them
  for (std::size_t index = 0; index * hunkBytes < logical.size(); ++index) {
    const Bytes hunk = HunkAt(logical, index, hunkBytes);
    const auto [earlier, isNew] = seen.emplace(std::string(hunk.begin(), hunk.end()), index);
    const auto value = RepeatedValue(hunk);
    if (slots == 0) {
      image.hunks.push_back(UncompressedHunk(hunk, value));
      continue;
    }
    ChdHunk& entry = image.hunks.emplace_back();
    entry.crc = HunkCrc(hunk, v5);
    if (!isNew) {
      entry.kind = ChdHunk::Kind::Self;
      entry.ref = earlier->second;
      entry.crc = 0;
    } else if (!v5 && value) {
      entry.kind = ChdHunk::Kind::Mini;
      // Reached only for v3 and v4, since V5Type throws for a mini hunk without a type set by
      // hand.
      entry.ref = *value;
    } else if (index % 5 == 4) {
      // Each fifth hunk is kept as it is, so that one image mixes stored, compressed and copied
      // hunks.
      entry.data = hunk;
    } else {
      entry.kind = ChdHunk::Kind::Codec;
      // The codecs take turns by hunk index: with two of them, hunks 0 to 3 use slots 0, 1, 0, 1,
      // hunk 4 is stored and hunk 5 uses slot 1. Unlike in HunkOf, the result is kept even when it
      // is no smaller than the hunk.
      entry.slot = v5 ? static_cast<int>(index % slots) : 0;
      entry.data = ChdCompressed(v5 ? codecs[static_cast<std::size_t>(entry.slot)] : ChdFourCc("zlib"), hunk);
    }
  }
  FinishImage(image, logical);
  return image;
}

ChdMetadata ChdDataEntry(std::uint32_t tag, Bytes data) {
  ChdMetadata entry;
  entry.tag = tag;
  entry.data = std::move(data);
  return entry;
}

ChdMetadata ChdTextEntry(std::uint32_t tag, const std::string& text) {
  Bytes data(text.begin(), text.end());
  // The closing zero is part of the entry, so it counts in its length and in its digest.
  data.push_back(0);
  return ChdDataEntry(tag, std::move(data));
}

Bytes ChdTrackTable(const std::vector<std::array<std::uint32_t, 6>>& rows, bool littleEndian) {
  // The table has a fixed size, (1 + 99 * 6) * 4 = 2380 bytes: a count and 99 rows of six words.
  // Unused rows stay zero, and `rows` may hold 99 at most.
  Bytes table((1 + 99 * 6) * 4);
  const auto put = [&](std::size_t word, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      table[word * 4 + i] = static_cast<std::uint8_t>(value >> (littleEndian ? 8 * i : 24 - 8 * i));
  };
  put(0, static_cast<std::uint32_t>(rows.size()));
  for (std::size_t t = 0; t < rows.size(); ++t)
    for (std::size_t w = 0; w < 6; ++w) put(1 + t * 6 + w, rows[t][w]);
  return table;
}

// `type` is for the pseudo-types, whose `ref` is not coded in the map but must still be the one a
// reader arrives at, since the map's CRC covers it.
ChdHunk ChdReference(ChdHunk::Kind kind, std::uint64_t ref, std::optional<std::uint8_t> type) {
  ChdHunk hunk;
  hunk.kind = kind;
  hunk.ref = ref;
  hunk.type = type;
  return hunk;
}

// The cd codecs wrap a general one around the split frames, so they need hunks made of whole
// frames; the general ones take any bytes.
Bytes ChdCompressed(std::uint32_t codec, const Bytes& hunk) {
  if (codec == ChdFourCc("zlib")) return Deflated(hunk);
  if (codec == ChdFourCc("zstd")) return Zstandard(hunk);
  if (codec == ChdFourCc("lzma")) return RawLzma(hunk);
  if (codec == ChdFourCc("cdzl")) return CdCodecHunk(hunk, Deflated);
  if (codec == ChdFourCc("cdzs")) return CdCodecHunk(hunk, Zstandard);
  throw std::invalid_argument("the tests compress in no codec " + std::to_string(codec));
}

std::uint16_t ChdHunkCrc16(const Bytes& hunk) { return Crc16(hunk.data(), hunk.size()); }
std::uint32_t ChdHunkCrc32(const Bytes& hunk) { return Crc32(hunk); }

// Overwrites bytes in place, high byte first, to patch a finished file. The range from `at` over
// `width` bytes must already exist, as nothing is appended.
void PutBig(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

Bytes ChdBytes(const ChdFileModel& image) {
  // Only 3 and 4 get the older layout. Any other version number is written in the v5 layout with
  // that number in its header.
  return image.version == 3 || image.version == 4 ? V34Bytes(image) : V5Bytes(image);
}
