/*
 * Opens a CHD, refuses one that cannot be read as a whole CD, and turns hunk numbers into decoded
 * bytes. The constructor works in stages: header, size limits, track metadata, codecs, hunk map,
 * and last the tracks against the data size; later stages lean on what earlier ones checked.
 * Faults found while opening go through the refusal object, whereas DecodeHunk returns its fault
 * as text. It looks the hunk up in the map and fills the caller's buffer according to the entry's
 * kind. ChdRawDataCheck compares the data of hunks handed over in order with the header's SHA-1.
 */
#include "disc/chd/container.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "base/byte_stream.h"
#include "base/console.h"
#include "disc/chd/codecs.h"
#include "disc/chd/format.h"
#include "disc/model/image_layout.h"

namespace {

using ull = unsigned long long;
using ByteSpan = std::span<const std::uint8_t>;

constexpr char Signature[] = "MComprHD";
// The array's closing NUL is not part of the signature in the file, which leaves 8 bytes.
constexpr std::size_t SignatureSize = sizeof Signature - 1;
constexpr std::size_t PreambleSize = 16;  // signature, header length, version
// chdman writes hunks of at most 1 MiB; the bound keeps a hostile header
// from costing memory in every hunk buffer.
constexpr std::uint32_t MaxHunkBytes = 1 << 20;
constexpr std::uint32_t CdUnitBytes = ChdFile::FrameBytes;
constexpr std::uint32_t ParentFlag = 0x1;

// The headers of all three versions in one form. A field that a version lacks keeps its default:
// for v3/v4 unitBytes stays 2448 and so passes CheckCdLayout, and for v5 storedHunks stays 0 and
// is not compared.
struct HeaderFields {
  int version = 0;
  std::uint32_t length = 0;
  std::uint32_t flags = 0, compression = 0, storedHunks = 0;  // v3/v4
  std::uint64_t logical = 0, mapOffset = 0, metadataOffset = 0;
  std::uint32_t hunkBytes = 0, unitBytes = CdUnitBytes;
  std::array<std::uint32_t, 4> codecs{};
  Sha1Digest rawSha1{}, parentSha1{};
};

// Any version but 5 and 4 gets the length of v3, so the version must have been checked before.
std::uint32_t HeaderLength(int version) { return version == 5 ? 124 : version == 4 ? 108 : 120; }

// The caller must know that 20 bytes lie at `at`; no bound is checked here.
Sha1Digest DigestAt(ByteSpan header, std::size_t at) {
  Sha1Digest digest;
  std::memcpy(digest.data(), header.data() + at, digest.size());
  return digest;
}

std::string HexText(const Sha1Digest& digest) {
  std::string text;
  char pair[3];
  for (const std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// The parent digest at 104 ends at byte 124, the exact header length ReadHeader insists on, so
// these fixed offsets stay inside the buffer.
void ReadVersion5(ByteSpan header, HeaderFields& fields) {
  for (std::size_t slot = 0; slot < fields.codecs.size(); ++slot)
    fields.codecs[slot] = static_cast<std::uint32_t>(BigEndian(header, 16 + 4 * slot, 4));
  fields.logical = BigEndian(header, 32, 8);
  fields.mapOffset = BigEndian(header, 40, 8);
  fields.metadataOffset = BigEndian(header, 48, 8);
  fields.hunkBytes = static_cast<std::uint32_t>(BigEndian(header, 56, 4));
  fields.unitBytes = static_cast<std::uint32_t>(BigEndian(header, 60, 4));
  fields.rawSha1 = DigestAt(header, 64);
  fields.parentSha1 = DigestAt(header, 104);
}

// v3 and v4 share their first fields; v3 has MD5s before its hunk size and
// its one SHA-1.
void ReadVersion3Or4(ByteSpan header, HeaderFields& fields) {
  fields.flags = static_cast<std::uint32_t>(BigEndian(header, 16, 4));
  fields.compression = static_cast<std::uint32_t>(BigEndian(header, 20, 4));
  fields.storedHunks = static_cast<std::uint32_t>(BigEndian(header, 24, 4));
  fields.logical = BigEndian(header, 28, 8);
  fields.metadataOffset = BigEndian(header, 36, 8);
  // These versions have no map offset field: the map follows the header directly.
  fields.mapOffset = fields.length;
  const bool v4 = fields.version == 4;
  fields.hunkBytes = static_cast<std::uint32_t>(BigEndian(header, v4 ? 44 : 76, 4));
  // The later digest ends with the header in both versions: at 88 + 20 = 108 in v4 (this one), at
  // 100 + 20 = 120 in v3 (the parent's).
  fields.rawSha1 = DigestAt(header, v4 ? 88 : 80);
  fields.parentSha1 = DigestAt(header, v4 ? 68 : 100);
}

// Reads in two steps: the 16-byte preamble tells the version and length, and only once both are
// accepted is the full header read and its fields taken.
HeaderFields ReadHeader(SystemFile file, std::uint64_t fileSize, const LayoutRefusal& refuse) {
  std::array<std::uint8_t, PreambleSize> preamble{};
  if (fileSize < PreambleSize || !ReadExactlyAt(file, 0, preamble))
    refuse("the file of %llu bytes is too short for a CHD header", static_cast<ull>(fileSize));
  if (std::memcmp(preamble.data(), Signature, SignatureSize) != 0) refuse("it does not begin with \"MComprHD\"");
  HeaderFields fields;
  const std::uint64_t version = BigEndian(preamble, 12, 4);
  if (version == 1 || version == 2)
    refuse("it is a CHD of version %llu, which holds hard disk images; versions 3, 4 and 5 are read",
           static_cast<ull>(version));
  if (version < 3 || version > 5) refuse("it is a CHD of version %llu; versions 3, 4 and 5 are read", static_cast<ull>(version));
  fields.version = static_cast<int>(version);
  fields.length = static_cast<std::uint32_t>(BigEndian(preamble, 8, 4));
  // The length must match exactly, not just suffice, because the field readers index the header at
  // fixed offsets without checks of their own.
  if (fields.length != HeaderLength(fields.version))
    refuse("its version %d header gives its length as %u bytes, not %u", fields.version, fields.length,
           HeaderLength(fields.version));
  std::vector<std::uint8_t> header(fields.length);
  // Starts again at offset 0, so that the offsets in the field readers count from the start of the
  // file.
  if (fileSize < fields.length || !ReadExactlyAt(file, 0, header))
    refuse("the file of %llu bytes is too short for its %u-byte header", static_cast<ull>(fileSize), fields.length);
  if (fields.version == 5)
    ReadVersion5(header, fields);
  else
    ReadVersion3Or4(header, fields);
  return fields;
}

// The sizes, before anything is allocated or divided by them.
void CheckSizes(const HeaderFields& fields, const LayoutRefusal& refuse) {
  if (fields.hunkBytes == 0) refuse("its header gives a hunk size of 0 bytes");
  if (fields.hunkBytes > MaxHunkBytes)
    refuse("its hunks of %u bytes are larger than the %u bytes read", fields.hunkBytes, MaxHunkBytes);
  if (fields.logical == 0) refuse("it holds no data (a logical size of 0 bytes)");
  // The cast makes the product 64 bits wide. This limit also keeps the hunk count small and the
  // rounding sum in CountHunks from overflowing.
  if (fields.logical > static_cast<std::uint64_t>(MaxChdFrames) * CdUnitBytes)
    refuse("its logical size of %llu bytes is more than a CD holds", static_cast<ull>(fields.logical));
}

// What a CD's CHD must be, once its metadata says it is a CD.
void CheckCdLayout(const HeaderFields& fields, const LayoutRefusal& refuse) {
  if (fields.unitBytes != CdUnitBytes)
    refuse("its units are %u bytes, not the %u of a CD frame", fields.unitBytes, CdUnitBytes);
  if (fields.hunkBytes % CdUnitBytes != 0)
    refuse("its hunks of %u bytes do not hold whole %u-byte frames", fields.hunkBytes, CdUnitBytes);
}

void RefuseChild(const HeaderFields& fields, const LayoutRefusal& refuse) {
  // For v5 a parent digest that is not all zero marks a child; v3/v4 say it with bit 0 of their
  // flags.
  const bool child = fields.version == 5 ? fields.parentSha1 != Sha1Digest{} : (fields.flags & ParentFlag) != 0;
  if (child)
    refuse("it holds only what differs from its parent CHD (SHA-1 %s), which is not read; a CHD that holds the whole "
           "disc is",
           HexText(fields.parentSha1).c_str());
}

// Every named slot holds a codec that is read; slots after an empty one
// stay empty. v3/v4 name one compression for the whole file.
std::array<std::uint32_t, 4> CheckCodecs(const HeaderFields& fields, const LayoutRefusal& refuse) {
  if (fields.version < 5) {
    if (fields.compression == 3) refuse("its hunks are in A/V Huffman compression, that of laserdisc images");
    if (fields.compression > 3) refuse("it names the compression %u, which is not read", fields.compression);
    // Compressions 1 and 2 are both read as zlib in slot 0. Compression 0 leaves all four slots
    // empty.
    return {fields.compression == 0 ? 0 : ZlibCodec, 0, 0, 0};
  }
  for (std::size_t slot = 0; slot < fields.codecs.size(); ++slot) {
    const std::uint32_t tag = fields.codecs[slot];
    if (tag == 0) continue;
    // Looking one slot back is enough: in {zlib, 0, lzma, 0} slot 2 is refused, and a longer gap
    // is caught at the first named slot after it.
    if (slot > 0 && fields.codecs[slot - 1] == 0)
      refuse("its codec slot %zu names %s after an empty slot", slot, ChdTagText(tag).c_str());
    if (!IsReadableChdCodec(tag)) refuse("it names the codec %s, which is not read", ChdTagText(tag).c_str());
  }
  return fields.codecs;
}

std::uint32_t CountHunks(const HeaderFields& fields, const LayoutRefusal& refuse) {
  // Rounds up, so a partly filled last hunk counts: 20000 bytes in hunks of 19584 take (20000 +
  // 19583) / 19584 = 2. CheckSizes has already ruled out a divisor of 0.
  const std::uint64_t hunks = (fields.logical + fields.hunkBytes - 1) / fields.hunkBytes;
  if (fields.version < 5 && fields.storedHunks != hunks)
    refuse("its header counts %u hunks, where %llu bytes of %u-byte hunks take %llu", fields.storedHunks,
           static_cast<ull>(fields.logical), fields.hunkBytes, static_cast<ull>(hunks));
  return static_cast<std::uint32_t>(hunks);
}

// Needs at least one track. Only the last one is compared, which covers the others as long as the
// tracks are in disc order.
void CheckTracksInsideData(const std::vector<ChdTrack>& tracks, std::uint64_t logical, const LayoutRefusal& refuse) {
  const ChdTrack& last = tracks.back();
  // A partial frame at the end does not count: 5000 bytes hold 2 frames.
  const std::uint64_t frames = logical / CdUnitBytes;
  if (static_cast<std::uint64_t>(last.FirstFrame + last.Frames) > frames)
    refuse("its tracks take %lld frames, more than the %llu of its logical data",
           static_cast<long long>(last.FirstFrame + last.Frames), static_cast<ull>(frames));
}

// Repeats the 8 bytes of `value`, highest first, over the whole buffer: 0x0102030405060708 gives
// 01 02 03 04 05 06 07 08 01 02 and so on.
void FillWithMiniValue(std::span<std::uint8_t> out, std::uint64_t value) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(value >> (56 - 8 * (i % 8)));
}

}  // namespace

ChdFile::OpenFile::~OpenFile() {
  if (handle != NoFile) CloseFile(handle);
}

ChdFile::ChdFile(const std::string& path) {
  const LayoutRefusal refuse("CHD image", path);
  // The handle goes straight into file_, whose destructor closes it even if a later step leaves
  // the constructor by an exception.
  file_.handle = OpenFileForReading(path);
  if (file_.handle == NoFile) Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", path.c_str());
  const std::optional<std::uint64_t> size = SeekFileToEnd(file_.handle);
  if (!size) Fatal("\n%s could not be read.\n", path.c_str());
  const HeaderFields fields = ReadHeader(file_.handle, *size, refuse);
  // Must come before CountHunks, which divides by the hunk size, and before the map is read for
  // that many hunks.
  CheckSizes(fields, refuse);
  tracks_ = ReadChdTracks(file_.handle, *size, fields.metadataOffset, refuse);
  CheckCdLayout(fields, refuse);
  RefuseChild(fields, refuse);
  codecs_ = CheckCodecs(fields, refuse);
  // Takes a copy or view of codecs_ only after CheckCodecs has filled it.
  ChdMapPlace place{fields.version, fields.mapOffset, fields.hunkBytes, CountHunks(fields, refuse), *size, codecs_};
  map_ = ReadChdMap(file_.handle, place, refuse);
  CheckTracksInsideData(tracks_, fields.logical, refuse);
  version_ = fields.version;
  hunkBytes_ = fields.hunkBytes;
  logicalBytes_ = fields.logical;
  rawSha1_ = fields.rawSha1;
}

// On failure `out` may already be partly or wholly overwritten, so its content counts only when
// the result is "".
std::string ChdFile::DecodeHunk(std::uint32_t index, std::span<std::uint8_t> out) const {
  char text[96];
  // Formats that name only the hunk leave the codec argument unused, which snprintf allows.
  const auto problem = [&](const char* what, const char* codec = "") {
    std::snprintf(text, sizeof text, what, index, codec);
    return std::string(text);
  };
  if (index >= map_.size()) return problem("hunk %u does not exist");
  if (out.size() != hunkBytes_) return problem("hunk %u needs a buffer of the hunk size");
  const ChdHunkEntry& entry = map_[index];
  switch (entry.kind) {
    case ChdHunkEntry::Kind::Zero: std::memset(out.data(), 0, out.size()); break;
    // A Mini entry has no data elsewhere in the file: its offset field is itself the 8-byte value
    // to repeat.
    case ChdHunkEntry::Kind::Mini: FillWithMiniValue(out, entry.offset); break;
    case ChdHunkEntry::Kind::Stored:
      if (!ReadExactlyAt(file_.handle, entry.offset, out)) return problem("hunk %u could not be read");
      break;
    case ChdHunkEntry::Kind::Compressed: {
      std::vector<std::uint8_t> compressed(entry.length);
      if (!ReadExactlyAt(file_.handle, entry.offset, compressed)) return problem("hunk %u could not be read");
      // entry.codec is a slot number, not a tag; codecs_ translates it.
      const std::string codec = ChdTagText(codecs_[entry.codec]);
      if (!DecodeChdHunkData(codecs_[entry.codec], compressed, out))
        return problem("hunk %u does not decode (%s)", codec.c_str());
      break;
    }
  }
  if (!entry.checked) return "";
  // The CRC covers the decoded hunk, not its compressed bytes, including any padding past the
  // logical size. The 16-bit result of v5 is widened to compare with the entry.
  const std::uint32_t crc = version_ == 5 ? ChdCrc16(out)
                                          : static_cast<std::uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size())));
  return crc == entry.crc ? "" : problem("hunk %u fails its CRC");
}

ChdRawDataCheck::ChdRawDataCheck(const ChdFile& file)
    : expected_(file.RawSha1()), recorded_(file.RecordsRawSha1()), remaining_(file.LogicalBytes()) {}

void ChdRawDataCheck::AddHunk(std::span<const std::uint8_t> hunk) {
  // With 20000 logical bytes in hunks of 19584, the first call takes 19584 bytes and the second
  // 416; any later hunk adds nothing.
  const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(hunk.size(), remaining_));
  digest_.Add(hunk.first(taken));
  remaining_ -= taken;
}

// Ask after the last hunk: while bytes are still missing, a recorded digest counts as a mismatch
// and the sum is not even finished.
std::string ChdRawDataCheck::Verdict() {
  if (!recorded_ || (remaining_ == 0 && digest_.Finish() == expected_)) return "";
  return "the data does not match the SHA-1 its header records";
}

bool BeginsWithChdSignature(ByteStream& stream) {
  const std::vector<std::uint8_t> start = ReadRegion(stream, 0, SignatureSize);
  stream.Seek(0);
  // The size is compared first, so memcmp does not run past the end of a shorter result.
  return start.size() == SignatureSize && std::memcmp(start.data(), Signature, SignatureSize) == 0;
}
