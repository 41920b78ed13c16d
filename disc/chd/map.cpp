/*
 * Reads a hunk map in one of three layouts and returns one entry per hunk with the copies already
 * followed. The compressed layout is a single bit stream, so one BitReader passes through the
 * tree, then the types of all hunks, then their fields, and that order cannot change. A fault goes
 * to `refuse`, which does not return, so later steps rely on what earlier ones checked. Hunks are
 * resolved in ascending order, which means the entry a copy takes is final by then.
 */
#include "disc/chd/map.h"

#include <optional>
#include <span>

#include "disc/chd/checksums.h"
#include "disc/chd/format.h"
#include "disc/chd/huffman.h"
#include "disc/model/image_layout.h"

namespace {

using ull = unsigned long long;

constexpr std::size_t CompressedMapHeaderSize = 16, UncompressedEntrySize = 4, OldEntrySize = 16;
constexpr std::size_t ExpandedEntrySize = 12;
// BitReader reads at most 32 bits at a time, which bounds the field widths that the header may ask
// for.
constexpr int MaxFieldBits = 32, CrcBits = 16;
// 2352 bytes of sector data and 96 of subcode.
constexpr std::uint32_t CdUnitBytes = 2448;

// The types of the v5 map, as coded and once expanded.
enum MapType : int {
  // Types 0 to 3 have no name here: they are the codec slot of a compressed hunk. The two runs are
  // used up while the types are decoded, and 9 to 13 are shorthands that ReadHunkFields turns into
  // SelfType or ParentType.
  StoredType = 4,
  SelfType = 5,
  ParentType = 6,
  ShortRun = 7,
  LongRun = 8,
  SameSelf = 9,
  NextSelf = 10,
  ParentAtSelf = 11,
  SameParent = 12,
  NextParent = 13,
};

// v3/v4 entry types and flags.
enum OldType : int { OldCompressed = 1, OldStored = 2, OldMini = 3, OldSelf = 4, OldParent = 5, OldSecondary = 6 };
// This bit lies just above the four bits that hold the type, so the two are masked apart.
constexpr std::uint8_t OldNoCrc = 0x10;

std::vector<std::uint8_t> ReadMapBytes(SystemFile file, const ChdMapPlace& place, std::uint64_t offset,
                                       std::uint64_t size, const LayoutRefusal& refuse) {
  // Subtracting after the first test keeps a huge offset plus size from wrapping round. With a
  // file of 1000 bytes and offset 900, a size of 200 is more than the 100 left. The test also
  // comes before the allocation, so the file's length bounds the vector.
  if (offset > place.fileSize || size > place.fileSize - offset)
    refuse("the hunk map (%llu bytes at offset %llu) runs past the end of the file, %llu bytes",
           static_cast<ull>(size), static_cast<ull>(offset), static_cast<ull>(place.fileSize));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!ReadExactlyAt(file, offset, bytes)) refuse("the hunk map could not be read");
  return bytes;
}

void CheckInsideFile(const ChdMapPlace& place, std::uint32_t hunk, std::uint64_t offset, std::uint64_t length,
                     const LayoutRefusal& refuse) {
  if (offset > place.fileSize || length > place.fileSize - offset)
    refuse("hunk %u (%llu bytes at offset %llu) runs past the end of the file, %llu bytes", hunk,
           static_cast<ull>(length), static_cast<ull>(offset), static_cast<ull>(place.fileSize));
}

// The codec must be a valid index into the four slots: the callers pass a map type below
// StoredType, or 0 for the old maps.
void CheckCompressed(const ChdMapPlace& place, std::uint32_t hunk, const ChdHunkEntry& entry,
                     const LayoutRefusal& refuse) {
  if (place.codecs[entry.codec] == 0)
    refuse("hunk %u is compressed with the codec of slot %d, which the header leaves empty", hunk, entry.codec);
  if (entry.length > place.hunkBytes)
    refuse("hunk %u takes %u bytes compressed, more than the %u of a hunk", hunk, entry.length, place.hunkBytes);
  CheckInsideFile(place, hunk, entry.offset, entry.length, refuse);
}

// A copy of hunk `source` takes that hunk's entry, itself already resolved.
void CopyEarlierHunk(std::vector<ChdHunkEntry>& map, std::uint32_t hunk, std::uint64_t source,
                     const LayoutRefusal& refuse) {
  // A hunk that copies itself or a later one would take an entry not yet resolved. The comparison
  // is made in 64 bits, before `source` is narrowed to an index.
  if (source >= hunk) refuse("hunk %u copies hunk %llu, which does not come before it", hunk, static_cast<ull>(source));
  map[hunk] = map[static_cast<std::size_t>(source)];
}

// Being noreturn lets a switch case end in this call without a break.
[[noreturn]] void RefuseParentReference(std::uint32_t hunk, const LayoutRefusal& refuse) {
  refuse("hunk %u is to be read from a parent CHD, which the header does not name", hunk);
}

// The type of every hunk, runs expanded (a run repeats the last coded type,
// pseudo-types included).
std::vector<std::uint8_t> DecodeTypeStream(BitReader& bits, const HuffmanTree& tree, std::uint32_t hunks,
                                           const LayoutRefusal& refuse) {
  std::vector<std::uint8_t> types(hunks);
  const auto next = [&] {
    const int symbol = tree.DecodeSymbol(bits);
    if (symbol < 0) refuse("the hunk map holds a bit pattern that its Huffman tree gives no code");
    return static_cast<std::uint32_t>(symbol);
  };
  // A run that comes before any coded type repeats type 0, the codec of slot 0.
  std::uint32_t last = 0, repeat = 0;
  for (std::uint32_t h = 0; h < hunks; ++h) {
    if (repeat > 0) {
      types[h] = static_cast<std::uint8_t>(last);
      --repeat;
      continue;
    }
    const std::uint32_t value = next();
    if (value == ShortRun) {
      // The current hunk takes the type too, so a run covers one more than `repeat`: a next symbol
      // of 0 gives 3 hunks, 15 gives 18.
      repeat = 2 + next();
    } else if (value == LongRun) {
      // The high half is read in its own statement because C++ does not fix the order of two calls
      // within one sum. High 1 and low 2 give 2 + 16 + 16 + 2 = 36 repeats, 37 hunks with this
      // one. Repeats left over after the last hunk are dropped.
      const std::uint32_t high = next();
      repeat = 2 + 16 + (high << 4) + next();
    } else {
      last = value;
    }
    types[h] = static_cast<std::uint8_t>(last);
    // Past its end the reader supplies zeros, which could go on decoding as symbols. Stopping
    // leaves the other types at 0; the overrun stays visible in `bits`, and ReadCompressedMap
    // refuses it.
    if (bits.Overran()) break;
  }
  return types;
}

// The 12 bytes of an expanded entry that the map's CRC covers.
std::uint16_t AddToMapCrc(std::uint16_t crc, int type, std::uint64_t length, std::uint64_t offset, std::uint32_t check) {
  // Big-endian fields: type in byte 0, length in 1 to 3, offset in 4 to 9, check in 10 and 11. A
  // length of 0x012345 is stored as 01 23 45.
  std::array<std::uint8_t, ExpandedEntrySize> record{};
  record[0] = static_cast<std::uint8_t>(type);
  for (int i = 0; i < 3; ++i) record[1 + i] = static_cast<std::uint8_t>(length >> (16 - 8 * i));
  for (int i = 0; i < 6; ++i) record[4 + i] = static_cast<std::uint8_t>(offset >> (40 - 8 * i));
  record[10] = static_cast<std::uint8_t>(check >> 8);
  record[11] = static_cast<std::uint8_t>(check);
  return ChdCrc16(record, crc);
}

// `streamBytes` counts what follows the 16-byte header. `firstOffset` is where the bytes of the
// first compressed or stored hunk begin; the widths are those of the fields read per hunk.
struct CompressedMapHeader {
  std::uint64_t streamBytes = 0;
  std::uint64_t firstOffset = 0;
  std::uint16_t crc = 0;
  int lengthBits = 0, selfBits = 0, parentBits = 0;
};

CompressedMapHeader ReadCompressedMapHeader(std::span<const std::uint8_t> bytes, const LayoutRefusal& refuse) {
  CompressedMapHeader header;
  header.streamBytes = BigEndian(bytes, 0, 4);
  header.firstOffset = BigEndian(bytes, 4, 6);
  header.crc = static_cast<std::uint16_t>(BigEndian(bytes, 10, 2));
  header.lengthBits = bytes[12];
  header.selfBits = bytes[13];
  header.parentBits = bytes[14];
  // A width is a whole byte in the file, up to 255, and must be refused here before Read is called
  // with it.
  if (header.lengthBits > MaxFieldBits || header.selfBits > MaxFieldBits || header.parentBits > MaxFieldBits)
    refuse("the hunk map's fields are %d, %d and %d bits wide; at most %d are read", header.lengthBits,
           header.selfBits, header.parentBits, MaxFieldBits);
  return header;
}

// The map's entries as the second pass over the hunks reads them: the
// fields each type needs, pseudo-types expanded; the CRC of the expanded
// entries; the first hunk read from a parent, if any.
struct ExpandedMap {
  std::vector<ChdHunkEntry> map;
  // Kept apart from `map`, whose entries for copies stay at their defaults until the second loop
  // in ReadCompressedMap fills them.
  std::vector<std::uint64_t> selfSources;  // of the copies, which hunk each copies
  std::uint16_t crc = 0xFFFF;
  std::optional<std::uint32_t> firstParentHunk;
};

// Takes the types as DecodeTypeStream left them, shorthands included, since ReadHunkFields
// rewrites only its local copy.
bool IsCopy(int type) { return type == SelfType || type == SameSelf || type == NextSelf; }
bool IsParentReference(int type) {
  return type == ParentType || type == ParentAtSelf || type == SameParent || type == NextParent;
}

ExpandedMap ReadHunkFields(BitReader& bits, const CompressedMapHeader& header, const std::vector<std::uint8_t>& types,
                           const ChdMapPlace& place, const LayoutRefusal& refuse) {
  ExpandedMap expanded;
  expanded.map.resize(place.hunkCount);
  expanded.selfSources.resize(place.hunkCount);
  // Units are whole frames of a CD, and a hunk whole units.
  const std::uint64_t unitsPerHunk = place.hunkBytes / CdUnitBytes;
  // Offsets are not in the stream: `cur` adds up the lengths. From 1000, a compressed hunk of 300
  // bytes and then a stored one of 19584 lie at 1000 and 1300, and the next begins at 20884.
  // Copies and parent references leave `cur` alone.
  std::uint64_t cur = header.firstOffset, lastSelf = 0, lastParent = 0;
  for (std::uint32_t h = 0; h < place.hunkCount && !bits.Overran(); ++h) {
    ChdHunkEntry& entry = expanded.map[h];
    int type = types[h];
    std::uint64_t length = 0, offset = 0;
    std::uint32_t check = 0;
    if (type <= StoredType) {
      // A stored hunk has no length field in the stream, only its CRC. Reading one would shift all
      // the fields after it.
      length = type == StoredType ? place.hunkBytes : bits.Read(header.lengthBits);
      check = bits.Read(CrcBits);
      offset = cur;
      cur += length;
      const auto kind = type == StoredType ? ChdHunkEntry::Kind::Stored : ChdHunkEntry::Kind::Compressed;
      entry = {kind, static_cast<std::uint8_t>(type == StoredType ? 0 : type), true, static_cast<std::uint32_t>(length),
               offset, check};
    } else if (IsCopy(type)) {
      // SameSelf leaves `lastSelf` as it is. SelfType with 20, then SameSelf, then NextSelf copy
      // hunks 20, 20 and 21.
      if (type == SelfType) lastSelf = bits.Read(header.selfBits);
      if (type == NextSelf) ++lastSelf;
      // The CRC covers the expanded type, so the shorthand is replaced only after the tests above
      // have used it. For a copy the CRC's offset field holds the source hunk's number, not a
      // place in the file.
      type = SelfType;
      offset = expanded.selfSources[h] = lastSelf;
    } else if (IsParentReference(type)) {
      if (type == ParentType) lastParent = bits.Read(header.parentBits);
      // Parent positions count units, not hunks: with 19584-byte hunks of 8 units, hunk 5 refers
      // to unit 40.
      if (type == ParentAtSelf) lastParent = std::uint64_t{h} * unitsPerHunk;
      if (type == NextParent) lastParent += unitsPerHunk;
      type = ParentType;
      offset = lastParent;
      // Noted instead of refused at once, so that a stream cut short or a wrong CRC is reported
      // first.
      if (!expanded.firstParentHunk) expanded.firstParentHunk = h;
    } else {
      // Reached by symbols 14 and 15, which the tree can code but no type uses.
      refuse("hunk %u has the map type %d, which is not defined", h, type);
    }
    expanded.crc = AddToMapCrc(expanded.crc, type, length, offset, check);
  }
  return expanded;
}

std::vector<ChdHunkEntry> ReadCompressedMap(SystemFile file, const ChdMapPlace& place, const LayoutRefusal& refuse) {
  const std::vector<std::uint8_t> headerBytes = ReadMapBytes(file, place, place.offset, CompressedMapHeaderSize, refuse);
  const CompressedMapHeader header = ReadCompressedMapHeader(headerBytes, refuse);
  const std::vector<std::uint8_t> stream =
      ReadMapBytes(file, place, place.offset + CompressedMapHeaderSize, header.streamBytes, refuse);
  BitReader bits(stream);
  HuffmanTree tree;
  if (!ReadHuffmanTree16(bits, tree)) refuse("the hunk map's Huffman tree does not form a code");
  const std::vector<std::uint8_t> types = DecodeTypeStream(bits, tree, place.hunkCount, refuse);
  ExpandedMap expanded = ReadHunkFields(bits, header, types, place, refuse);
  // Tested before the CRC, as the entries of a stream that ran out would most likely fail that
  // too, with a less exact message.
  if (bits.Overran())
    refuse("the hunk map's bit stream of %llu bytes ends before its last entry", static_cast<ull>(header.streamBytes));
  if (expanded.crc != header.crc)
    refuse("the hunk map's CRC is 0x%04x, its entries give 0x%04x", header.crc, expanded.crc);
  if (expanded.firstParentHunk) RefuseParentReference(*expanded.firstParentHunk, refuse);
  std::vector<ChdHunkEntry>& map = expanded.map;
  // A chain resolves by itself: if hunk 3 copies 2 and 2 copies 1, then 2 already holds the entry
  // of 1. A copy needs no check of its own, since its source has passed one.
  for (std::uint32_t h = 0; h < place.hunkCount; ++h) {
    if (IsCopy(types[h])) {
      CopyEarlierHunk(map, h, expanded.selfSources[h], refuse);
    } else if (map[h].kind == ChdHunkEntry::Kind::Compressed) {
      CheckCompressed(place, h, map[h], refuse);
    } else {
      // With copies, compressed hunks and parent references dealt with, what is left is stored
      // hunks.
      CheckInsideFile(place, h, map[h].offset, place.hunkBytes, refuse);
    }
  }
  return map;
}

// The entries of a map of fixed-size entries, one a hunk.
std::vector<std::uint8_t> ReadEntryTable(SystemFile file, const ChdMapPlace& place, std::size_t entrySize,
                                         const LayoutRefusal& refuse) {
  // The product is taken in 64 bits, where a 32-bit count times the entry size cannot wrap.
  return ReadMapBytes(file, place, place.offset, std::uint64_t{place.hunkCount} * entrySize, refuse);
}

// Each entry a 4-byte multiple of the hunk size; 0 for a hunk not stored.
std::vector<ChdHunkEntry> ReadUncompressedMap(SystemFile file, const ChdMapPlace& place, const LayoutRefusal& refuse) {
  const std::vector<std::uint8_t> bytes = ReadEntryTable(file, place, UncompressedEntrySize, refuse);
  std::vector<ChdHunkEntry> map(place.hunkCount);
  for (std::uint32_t h = 0; h < place.hunkCount; ++h) {
    const std::uint64_t block = BigEndian(bytes, std::size_t{h} * UncompressedEntrySize, UncompressedEntrySize);
    // The entry keeps its default kind, Zero.
    if (block == 0) continue;  // all zeros
    // Block 3 with hunks of 19584 bytes begins at 58752. This map holds no CRC, so `checked` is
    // false.
    map[h] = {ChdHunkEntry::Kind::Stored, 0, false, place.hunkBytes, block * place.hunkBytes, 0};
    CheckInsideFile(place, h, map[h].offset, place.hunkBytes, refuse);
  }
  return map;
}

// 16 bytes a hunk: offset, CRC-32, a 24-bit length, flags (type and the
// no-CRC bit).
std::vector<ChdHunkEntry> ReadOldMap(SystemFile file, const ChdMapPlace& place, const LayoutRefusal& refuse) {
  const std::vector<std::uint8_t> bytes = ReadEntryTable(file, place, OldEntrySize, refuse);
  std::vector<ChdHunkEntry> map(place.hunkCount);
  for (std::uint32_t h = 0; h < place.hunkCount; ++h) {
    const std::span<const std::uint8_t> raw = std::span(bytes).subspan(std::size_t{h} * OldEntrySize, OldEntrySize);
    const std::uint64_t offset = BigEndian(raw, 0, 8);
    const auto crc = static_cast<std::uint32_t>(BigEndian(raw, 8, 4));
    // The low 16 bits come first, big-endian, and the high 8 after them: bytes 12 34 05 are
    // 0x051234.
    const auto length = static_cast<std::uint32_t>(BigEndian(raw, 12, 2) | std::uint64_t{raw[14]} << 16);
    const bool checked = (raw[15] & OldNoCrc) == 0;
    ChdHunkEntry& entry = map[h];
    switch (raw[15] & 0x0F) {
      case OldCompressed:
        entry = {ChdHunkEntry::Kind::Compressed, 0, checked, length, offset, crc};
        CheckCompressed(place, h, entry, refuse);
        break;
      case OldStored:
        // The length in the map is not used for a stored hunk; it takes the hunk size.
        entry = {ChdHunkEntry::Kind::Stored, 0, checked, place.hunkBytes, offset, crc};
        CheckInsideFile(place, h, offset, place.hunkBytes, refuse);
        break;
      // The offset field is the data itself here, so it is not compared with the file's size.
      case OldMini: entry = {ChdHunkEntry::Kind::Mini, 0, checked, 0, offset, crc}; break;
      // The offset field is the number of the hunk to copy, which this same loop has already
      // resolved.
      case OldSelf: CopyEarlierHunk(map, h, offset, refuse); break;
      case OldParent: RefuseParentReference(h, refuse);
      case OldSecondary: refuse("hunk %u is compressed with a secondary codec, which is not read", h);
      default: refuse("hunk %u has the map type %d, which is not defined", h, raw[15] & 0x0F);
    }
  }
  return map;
}

}  // namespace

std::vector<ChdHunkEntry> ReadChdMap(SystemFile file, const ChdMapPlace& place, const LayoutRefusal& refuse) {
  // The version is tested first because v3/v4 fill codec slot 0 too and would otherwise be read as
  // a compressed v5 map.
  if (place.version < 5) return ReadOldMap(file, place, refuse);
  if (place.codecs[0] == 0) return ReadUncompressedMap(file, place, refuse);
  return ReadCompressedMap(file, place, refuse);
}
