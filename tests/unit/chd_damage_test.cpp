// Damaged and hostile CHDs: each fault of the header, the map and the
// metadata is refused when the file is opened, with what is wrong.
#include <gtest/gtest.h>

#include <functional>

#include "disc/chd/codecs.h"
#include "disc/chd/container.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/chd_writer.h"
#include "tests/unit/chd_reading.h"

namespace {

// A hunk is two frames of 2448 bytes, so the 16 frames below make 39168 bytes in 8 hunks, numbered
// 0 to 7. The cases rely on this: hunk 7 is the last, hunk 8 does not exist.
constexpr std::uint32_t HunkBytes = 4896;
constexpr int Frames = 16;  // 4 hunks

// The 88 characters count twice: they place the first hunk at byte 229 through FirstHunkAt, and
// with 2000 blanks and a NUL they give the 2089 bytes that the over-long case expects.
const std::string GoodTrack = "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:16 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";

// Frames that differ from each other, so that no hunk is a copy.
Bytes Logical() {
  Bytes data(Frames * 2448);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 2448);
  return data;
}

ChdMetadata Meta(std::uint32_t tag, const std::string& text) { return ChdTextEntry(tag, text); }

// The sound image that the faults start from. Slot 0 holds cdzl and slot 1 zlib, while slots 2 and
// 3 stay empty, so that a case can name slot 2 in a hunk or fill slot 3 behind the gap.
ChdFileModel Base(int version = 5, std::vector<ChdMetadata> metadata = {Meta(ChdTag("CHT2"), GoodTrack)}) {
  return ChdPlanned(Logical(), version, HunkBytes, {CdZlibCodec, ZlibCodec, 0, 0}, std::move(metadata));
}

// Each text becomes one metadata entry, in the order given, and replaces GoodTrack. The data stays
// at 16 frames whatever the texts claim, so a track of 17 frames is refused.
ChdFileModel WithTracks(const std::vector<std::string>& texts, std::uint32_t tag = ChdTag("CHT2")) {
  std::vector<ChdMetadata> metadata;
  for (const std::string& text : texts) metadata.push_back(Meta(tag, text));
  return Base(5, metadata);
}

// Where the v5 file's hunks begin: after the header and its one metadata entry.
const std::uint64_t FirstHunkAt = 124 + 16 + GoodTrack.size() + 1;
constexpr std::uint64_t Far = std::uint64_t{1} << 40;

// Overwrites `width` bytes of the finished file with a big-endian value and recomputes no
// checksum. The file is taken by value, so GoodV5 and GoodV4 stay intact for the next case. Codec
// slot 3 of the v5 header, for instance, lies at 16 + 3 * 4 = 28, and the metadata entry at 124
// has its length at 124 + 5 and its link to the next entry at 124 + 8.
Bytes Patched(Bytes file, std::size_t at, std::uint64_t value, int width) {
  PutBig(file, at, value, width);
  return file;
}

// Where the v5 file's map begins.
std::size_t MapOffset(const Bytes& file) { return static_cast<std::size_t>(BigEndian(file, 40, 8)); }

// Puts the fault in the model before ChdBytes lays out the file, so the map is written with the
// fault in it; a change made in the finished v5 map could trip the map's CRC instead. `hunk` has
// to be below 8, as it is not checked here.
Bytes WithHunk(ChdFileModel image, std::size_t hunk, const std::function<void(ChdHunk&)>& change) {
  change(image.hunks[hunk]);
  return ChdBytes(image);
}

// One fault: how to make its file, and the message that opening it gives. `file` runs when the
// case does, but `message` is put together while Cases is initialised, so whatever a message is
// computed from has to be defined above Cases.
struct DamageCase {
  const char* name;
  std::function<Bytes()> file;
  // What follows "NAME: "; {size} stands for the file's size.
  std::string message;
};

// Static initialisation goes from top to bottom within a file: GoodTrack has to come before these
// two, and GoodV5 before Cases, whose messages read its size and map.
const Bytes GoodV5 = ChdBytes(Base());
const Bytes GoodV4 = ChdBytes(Base(4));

std::string Text(std::uint64_t value) { return std::to_string(value); }

// Lower-case hexadecimal padded to four digits, as the messages print a 16-bit CRC: 0x2a gives
// 002a. Four digits and the NUL take 5 of the 8 bytes.
std::string Hex4(std::uint64_t value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(value));
  return hex;
}

// Where a file breaks several rules, the expected message also fixes which check comes first. The
// numbers in the header cases are byte offsets: in v5, 16 to 28 are the codec slots, 32 the
// logical size, 40 the map offset, 48 the metadata offset, 56 the hunk size, 60 the unit size and
// 104 the parent's SHA-1. In v4, 16 holds the flags, 20 the compression, 24 the hunk count and 68
// the parent's SHA-1.
const std::vector<DamageCase> Cases{
    // The header.
    {"short file", [] { return Bytes(GoodV5.begin(), GoodV5.begin() + 100); },
     "the file of 100 bytes is too short for its 124-byte header"},
    {"header length", [] { return Patched(GoodV5, 8, 123, 4); },
     "its version 5 header gives its length as 123 bytes, not 124"},
    {"version 2", [] { return Patched(GoodV5, 12, 2, 4); },
     "it is a CHD of version 2, which holds hard disk images; versions 3, 4 and 5 are read"},
    {"version 6", [] { return Patched(GoodV5, 12, 6, 4); }, "it is a CHD of version 6; versions 3, 4 and 5 are read"},
    {"hunk size 0", [] { return Patched(GoodV5, 56, 0, 4); }, "its header gives a hunk size of 0 bytes"},
    {"hunk size huge", [] { return Patched(GoodV5, 56, 0x7FFFFFF0, 4); },
     "its hunks of 2147483632 bytes are larger than the 1048576 bytes read"},
    {"hunk size not whole frames", [] { return Patched(GoodV5, 56, 4900, 4); },
     "its hunks of 4900 bytes do not hold whole 2448-byte frames"},
    {"unit size", [] { return Patched(GoodV5, 60, 2048, 4); }, "its units are 2048 bytes, not the 2448 of a CD frame"},
    {"logical size 0", [] { return Patched(GoodV5, 32, 0, 8); }, "it holds no data (a logical size of 0 bytes)"},
    {"logical size huge", [] { return Patched(GoodV5, 32, std::uint64_t{1} << 50, 8); },
     "its logical size of 1125899906842624 bytes is more than a CD holds"},
    {"logical size short of the tracks", [] { return Patched(GoodV5, 32, 15 * 2448, 8); },
     "its tracks take 16 frames, more than the 15 of its logical data"},
    {"unknown codec", [] { return Patched(GoodV5, 20, ChdTag("abcd"), 4); }, "it names the codec abcd, which is not read"},
    {"laserdisc codec", [] { return Patched(GoodV5, 16, ChdTag("avhu"), 4); }, "it names the codec avhu, which is not read"},
    {"codec tag not text", [] { return Patched(GoodV5, 16, 0x01020304, 4); },
     "it names the codec 0x01020304, which is not read"},
    {"codec after an empty slot", [] { return Patched(GoodV5, 28, ZlibCodec, 4); },
     "its codec slot 3 names zlib after an empty slot"},
    {"parent", [] { return Patched(GoodV5, 104, 0xAB, 1); },
     "it holds only what differs from its parent CHD (SHA-1 ab00000000000000000000000000000000000000), which is not "
     "read; a CHD that holds the whole disc is"},
    {"v4 parent flag", [] { return Patched(Patched(GoodV4, 16, 1, 4), 68, 0xCD, 1); },
     "it holds only what differs from its parent CHD (SHA-1 cd00000000000000000000000000000000000000), which is not "
     "read; a CHD that holds the whole disc is"},
    {"v4 hunk count", [] { return Patched(GoodV4, 24, 5, 4); },
     "its header counts 5 hunks, where 39168 bytes of 4896-byte hunks take 8"},
    {"v4 laserdisc compression", [] { return Patched(GoodV4, 20, 3, 4); },
     "its hunks are in A/V Huffman compression, that of laserdisc images"},
    {"v4 unknown compression", [] { return Patched(GoodV4, 20, 9, 4); }, "it names the compression 9, which is not read"},

    // The v5 map.
    {"map past the file", [] { return Patched(GoodV5, 40, GoodV5.size() - 8, 8); },
     "the hunk map (16 bytes at offset " + Text(GoodV5.size() - 8) + ") runs past the end of the file, " +
         Text(GoodV5.size()) + " bytes"},
    {"map stream past the file", [] { return Patched(GoodV5, MapOffset(GoodV5), 1000, 4); },
     "the hunk map (1000 bytes at offset " + Text(MapOffset(GoodV5) + 16) + ") runs past the end of the file, " +
         Text(GoodV5.size()) + " bytes"},
    {"map CRC", [] { return Patched(GoodV5, MapOffset(GoodV5) + 10, BigEndian(GoodV5, MapOffset(GoodV5) + 10, 2) ^ 0x10, 2); },
     "the hunk map's CRC is 0x" + Hex4(BigEndian(GoodV5, MapOffset(GoodV5) + 10, 2) ^ 0x10) + ", its entries give 0x" +
         Hex4(BigEndian(GoodV5, MapOffset(GoodV5) + 10, 2))},
    {"map field width", [] { return Patched(GoodV5, MapOffset(GoodV5) + 12, 33, 1); },
     "the hunk map's fields are 33, 0 and 0 bits wide; at most 32 are read"},
    {"Huffman run past the last symbol", [] { return Patched(GoodV5, MapOffset(GoodV5) + 16, 0x14F4, 2); },
     "the hunk map's Huffman tree does not form a code"},
    {"Huffman lengths oversubscribed", [] { return Patched(GoodV5, MapOffset(GoodV5) + 16, 0x3333, 2); },
     "the hunk map's Huffman tree does not form a code"},
    {"Huffman code unassigned",
     [] { return Patched(Patched(GoodV5, MapOffset(GoodV5) + 16, 0x1100000000000000, 8), MapOffset(GoodV5) + 24, 0x0F, 1); },
     "the hunk map holds a bit pattern that its Huffman tree gives no code"},
    {"map stream ends early", [] { return Patched(GoodV5, MapOffset(GoodV5), 9, 4); },
     "the hunk map's bit stream of 9 bytes ends before its last entry"},
    {"compressed length beyond the hunk", [] { return WithHunk(Base(), 1, [](ChdHunk& h) { h.length = HunkBytes + 1; }); },
     "hunk 1 takes 4897 bytes compressed, more than the 4896 of a hunk"},
    {"copy of a later hunk", [] { return WithHunk(Base(), 1, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Self, 2); }); },
     "hunk 1 copies hunk 2, which does not come before it"},
    {"copy of itself", [] { return WithHunk(Base(), 1, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Self, 1); }); },
     "hunk 1 copies hunk 1, which does not come before it"},
    {"parent reference", [] { return WithHunk(Base(), 2, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Parent, 0); }); },
     "hunk 2 is to be read from a parent CHD, which the header does not name"},
    // The pseudo-type 11 codes no unit: the hunk's own place (2 units a hunk), which the map's CRC covers.
    {"parent reference at its own place",
     [] { return WithHunk(Base(), 3, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Parent, 6, 11); }); },
     "hunk 3 is to be read from a parent CHD, which the header does not name"},
    {"empty codec slot used", [] { return WithHunk(Base(), 0, [](ChdHunk& h) { h.slot = 2; }); },
     "hunk 0 is compressed with the codec of slot 2, which the header leaves empty"},
    {"undefined map type", [] { return WithHunk(Base(), 3, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Parent, 0, 14); }); },
     "hunk 3 has the map type 14, which is not defined"},
    {"hunks past the file",
     [] {
       ChdFileModel image = Base();
       // The map now gives hunk 0 the offset 2^40 + 229 = 1099511628005, while the file keeps its
       // ordinary size. Expand works out the same sum for {offset}, so the two have to change
       // together.
       image.firstHunkOffset = Far + FirstHunkAt;
       return ChdBytes(image);
     },
     "hunk 0 ({length} bytes at offset {offset}) runs past the end of the file, {size} bytes"},
    // A stored hunk takes a whole hunk from its offset, whatever the bytes the file holds there.
    {"stored hunk past the file", [] { return WithHunk(Base(), 7, [](ChdHunk& h) { h.kind = ChdHunk::Kind::Stored; }); },
     "hunk 7 (4896 bytes at offset {v5 hunk 7}) runs past the end of the file, {size} bytes"},

    // The v3/v4 map.
    {"v4 invalid entry", [] { return WithHunk(Base(4), 0, [](ChdHunk& h) { h.type = 0; }); },
     "hunk 0 has the map type 0, which is not defined"},
    {"v4 parent entry", [] { return WithHunk(Base(4), 1, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Parent, 1); }); },
     "hunk 1 is to be read from a parent CHD, which the header does not name"},
    {"v4 secondary codec", [] { return WithHunk(Base(4), 1, [](ChdHunk& h) { h.type = 6; }); },
     "hunk 1 is compressed with a secondary codec, which is not read"},
    {"v4 copy of a later hunk", [] { return WithHunk(Base(4), 0, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Self, 3); }); },
     "hunk 0 copies hunk 3, which does not come before it"},
    {"v4 stored hunk past the file", [] { return WithHunk(Base(4), 7, [](ChdHunk& h) { h.kind = ChdHunk::Kind::Stored; }); },
     "hunk 7 (4896 bytes at offset {v4 hunk 7}) runs past the end of the file, {size} bytes"},
    {"v4 compressed length beyond the hunk",
     [] { return WithHunk(Base(4), 0, [](ChdHunk& h) { h.length = 0x7FFFFF; }); },
     "hunk 0 takes 8388607 bytes compressed, more than the 4896 of a hunk"},
    {"v3 compressed but no compression",
     [] {
       ChdFileModel image = Base(3);
       // Cleared after planning: the hunks are already compressed and marked so in the map, but
       // the header no longer names a codec for them. The fault shows only when the two are
       // compared, at hunk 0.
       image.compression = 0;
       return ChdBytes(image);
     },
     "hunk 0 is compressed with the codec of slot 0, which the header leaves empty"},

    // The metadata list.
    {"metadata past the file", [] { return Patched(GoodV5, 48, GoodV5.size() - 4, 8); },
     "the metadata entry at offset " + Text(GoodV5.size() - 4) + " runs past the end of the file, " +
         Text(GoodV5.size()) + " bytes"},
    {"metadata loop", [] { return Patched(GoodV5, 124 + 8, 124, 8); },
     "the metadata list comes back to its entry at offset 124"},
    {"metadata length past the file", [] { return Patched(GoodV5, 124 + 5, 0xFFFFFF, 3); },
     "the metadata entry at offset 124 holds 16777215 bytes, past the end of the file"},
    {"no metadata", [] { return Patched(GoodV5, 48, 0, 8); },
     "it holds no CD track metadata (CHT2, CHTR or CHCD); only CD images are read"},
    {"GD-ROM", [] { return ChdBytes(Base(5, {Meta(ChdTag("CHGD"), GoodTrack)})); },
     "it is a GD-ROM image, not a CD; only CD images are read"},
    {"DVD", [] { return ChdBytes(Base(5, {Meta(ChdTag("DVD "), "")})); },
     "it is a DVD image, not a CD; only CD images are read"},
    {"hard disk", [] { return ChdBytes(Base(5, {Meta(ChdTag("GDDD"), "CYLS:10,HEADS:2,SECS:4,BPS:512")})); },
     "it is a hard disk image, not a CD; only CD images are read"},
    {"laserdisc", [] { return ChdBytes(Base(5, {Meta(ChdTag("AVAV"), "")})); },
     "it is a laserdisc image, not a CD; only CD images are read"},
    {"CHT2 and CHTR mixed",
     [] {
       // Track 2 follows track 1 properly, but together they take 20 frames against 16 of data.
       // The expected message therefore also requires the mix to be noticed before the frames are
       // totalled.
       return ChdBytes(Base(5, {Meta(ChdTag("CHT2"), GoodTrack),
                                Meta(ChdTag("CHTR"), "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:4")}));
     },
     "its metadata mixes CHT2 and CHTR track entries"},
    {"text without NUL", [] { return ChdBytes(Base(5, {ChdDataEntry(ChdTag("CHT2"), Bytes(GoodTrack.begin(), GoodTrack.end()))})); },
     "the CHT2 entry's text does not end in a NUL"},
    {"text over-long", [] { return ChdBytes(WithTracks({GoodTrack + std::string(2000, ' ')})); },
     "the CHT2 entry holds 2089 bytes, more than the 1024 of a track's text"},
    {"track 0", [] { return ChdBytes(WithTracks({"TRACK:0 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:16 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "the metadata names a track 0"},
    {"track 100", [] { return ChdBytes(WithTracks({"TRACK:100 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:16 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "the track's TRACK is 100, more than 99"},
    {"track numbers with a gap",
     [] {
       return ChdBytes(WithTracks({"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:8 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
                                   "TRACK:3 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:8 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"}));
     },
     "the metadata gives track 3 where track 2 belongs"},
    {"more than 99 tracks",
     [] {
       std::vector<std::string> texts;
       // The hundredth text says TRACK:100, which by itself is refused as more than 99. Expecting
       // the message about the number of tracks means that the entries are counted before that
       // number is checked, and before 100 frames are compared with the 16 there are.
       for (int t = 1; t <= 100; ++t) texts.push_back("TRACK:" + Text(t) + " TYPE:AUDIO SUBTYPE:NONE FRAMES:1");
       // CHTR, because these texts have no PREGAP; under CHT2 they would be refused for lacking
       // it.
       return ChdBytes(WithTracks(texts, ChdTag("CHTR")));
     },
     "the metadata describes more than 99 tracks"},
    {"track numbers repeated",
     [] {
       return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:8", "TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:8"},
                                  ChdTag("CHTR")));
     },
     "the metadata gives track 1 where track 2 belongs"},
    {"CHCD track count in neither byte order",
     [] {
       // A CHCD entry is one table of 32-bit words: a track count, then six words for each of 99
       // tracks, so 595 words or 2380 bytes. Words not set below stay zero.
       Bytes table((1 + 99 * 6) * 4);
       // The count has to be out of range in both byte orders: big-endian it is 150, little-endian
       // 0x96000000, which is 2516582400.
       PutBig(table, 0, 150, 4);
       return ChdBytes(Base(5, {ChdDataEntry(ChdTag("CHCD"), table)}));
     },
     "the CHCD entry counts 150 tracks, not 1 to 99"},
    {"CHCD track type",
     [] {
       Bytes table((1 + 99 * 6) * 4);
       PutBig(table, 0, 1, 4);
       // Byte 4 is word 1, the type of track 1. The frame count, word 5, stays 0, so the type has
       // to be refused before the lack of frames is.
       PutBig(table, 4, 8, 4);
       return ChdBytes(Base(5, {ChdDataEntry(ChdTag("CHCD"), table)}));
     },
     "track 1 has the CHCD type 8 and subtype 0, which are not defined"},
    {"CHCD sizes not those of the type",
     [] {
       Bytes table((1 + 99 * 6) * 4);
       // Pairs of word and value: a count of 1, type 6, subtype 2, 2336 data bytes and, in word 5,
       // 16 frames. Word 4, the subcode bytes, stays 0. Type 6 with subtype 2 means MODE2_RAW
       // without subcode, whose frames hold 2352 bytes, so only the size 2336 disagrees.
       for (const auto& [word, value] : std::vector<std::pair<std::size_t, std::uint32_t>>{{0, 1}, {1, 6}, {2, 2}, {3, 2336}, {5, 16}})
         PutBig(table, word * 4, value, 4);
       return ChdBytes(Base(5, {ChdDataEntry(ChdTag("CHCD"), table)}));
     },
     "track 1 stores 2336 + 0 bytes a frame, not the 2352 + 0 of MODE2_RAW NONE"},
    {"unknown type", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:MODE3 SUBTYPE:NONE FRAMES:16 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "track 1 has the type \"MODE3\", which is not read"},
    {"unknown subtype", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:PQ FRAMES:16 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "track 1 has the subcode type \"PQ\", which is not read"},
    {"negative frames", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:-22 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "the track's FRAMES is \"-22\", not a count"},
    {"no frames", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "track 1 holds no frames"},
    {"frames past the data", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:17 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "its tracks take 17 frames, more than the 16 of its logical data"},
    {"frames past a disc", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:999999999 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"})); },
     "the track's FRAMES is 999999999, more than 450297"},
    {"held pregap past the frames", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16 PREGAP:20 PGTYPE:VAUDIO PGSUB:NONE POSTGAP:0"})); },
     "track 1 holds a pregap of 20 frames in its 16 frames, leaving none for the track"},
    {"held pregap as long as the track",
     [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16 PREGAP:16 PGTYPE:VAUDIO PGSUB:NONE POSTGAP:0"})); },
     "track 1 holds a pregap of 16 frames in its 16 frames, leaving none for the track"},
    {"unknown pregap type", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16 PREGAP:2 PGTYPE:VCDI PGSUB:NONE POSTGAP:0"})); },
     "track 1 has the pregap type \"VCDI\" and subcode \"NONE\", which are not read"},
    {"missing key", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16"})); },
     "the track text \"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16\" lacks PREGAP"},
    {"key twice", [] { return ChdBytes(WithTracks({"TRACK:1 TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16"}, ChdTag("CHTR"))); },
     "the track text \"TRACK:1 TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16\" gives TRACK twice"},
    {"unknown key", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16 PAD:0"}, ChdTag("CHTR"))); },
     "the track text \"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:16 PAD:0\" holds a key that is not read"},
    {"word without colon", [] { return ChdBytes(WithTracks({"TRACK:1 TYPE AUDIO"}, ChdTag("CHTR"))); },
     "the track text \"TRACK:1 TYPE AUDIO\" holds a word without a colon"},
};

// Fills in numbers that depend on the finished file or on how well the hunks compress. `file` has
// to be the one the message is about, since {size} and {v4 hunk 7} come from its length. A message
// without placeholders comes back unchanged.
std::string Expand(std::string message, const Bytes& file) {
  const auto replace = [&](const std::string& key, const std::string& value) {
    const std::size_t at = message.find(key);
    if (at != std::string::npos) message.replace(at, key.size(), value);
  };
  replace("{size}", Text(file.size()));
  // {length} is filled in only inside this branch, so a message that uses it has to contain
  // {offset} too.
  if (message.find("{offset}") != std::string::npos) {
    // The first hunk's length and offset as the biased map gives them.
    const ChdFileModel image = Base();
    replace("{length}", Text(image.hunks[0].data.size()));
    replace("{offset}", Text(Far + FirstHunkAt));
  }
  // Where hunk 7, the last, begins: after the others' bytes (v5), or at the end of the file (v4).
  std::uint64_t before = FirstHunkAt;
  // Hunk data lies back to back in v5, so hunk 7 starts at 229 plus the sizes of hunks 0 to 6.
  // Marking hunk 7 as stored does not move it, so the sound image gives the right sum.
  for (std::size_t h = 0; h < 7; ++h) before += Base().hunks[h].data.size();
  replace("{v5 hunk 7}", Text(before));
  // The start is counted back from the end of the file. A stored hunk claims 4896 bytes from
  // there, more than the compressed bytes that the file holds.
  replace("{v4 hunk 7}", Text(file.size() - Base(4).hunks[7].data.size()));
  return message;
}

TEST(ChdDamage, EachFaultIsRefusedWithWhatIsWrong) {
  const ScratchDir dir;
  const std::string path = dir / "disc.chd";
  // The undamaged files have to open first; otherwise a refusal below could come from the base
  // image and not from the fault. The inner parentheses make a comma expression: write the file,
  // then hand on its path.
  ASSERT_FALSE(RefusalOfChd((WriteFile(path, GoodV5), path))) << "the undamaged v5 file";
  ASSERT_FALSE(RefusalOfChd((WriteFile(path, GoodV4), path))) << "the undamaged v4 file";
  for (const DamageCase& c : Cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.file();
    WriteFile(path, file);
    const std::optional<ChdRefusal> refusal = RefusalOfChd(path);
    // An ASSERT, because the lines below read through the optional. It ends the whole test, so the
    // cases after a file that opens do not run.
    ASSERT_TRUE(refusal) << "opened";
    EXPECT_EQ(refusal->status, 1);
    // The whole captured output is compared, so nothing else may be printed. The full stop and
    // blank line are added here, which is why the messages in Cases end without a stop.
    EXPECT_EQ(refusal->message, "Error in CHD image!  " + path + ": " + Expand(c.message, file) + ".\n\n");
  }
}

// Here `problem` is the exact text that DecodeHunk returns for `hunk`, without path or prefix.
struct HunkFault {
  const char* name;
  std::function<Bytes()> file;
  std::uint32_t hunk;
  std::string problem;
};

// Faults that only decoding finds: the file opens, the hunk says what is
// wrong with it, and the run goes on to be ended by its caller.
TEST(ChdDamage, HunkFaultsAreReportedByTheHunk) {
  // A changed CRC, or a mini hunk whose eight bytes do not match its CRC, gives data that decodes
  // but fails the comparison. Garbage or a stream of the wrong length is reported with the codec's
  // name: 4000 bytes are 896 short of a hunk, and the 2448 given to cdzl are one frame of the two.
  // Index 8 is one past the last hunk.
  const std::vector<HunkFault> faults{
      {"v5 CRC", [] { return WithHunk(Base(), 1, [](ChdHunk& h) { h.crc ^= 1; }); }, 1, "hunk 1 fails its CRC"},
      {"v5 stored CRC", [] { return WithHunk(Base(), 4, [](ChdHunk& h) { h.crc ^= 1; }); }, 4, "hunk 4 fails its CRC"},
      {"v4 CRC", [] { return WithHunk(Base(4), 0, [](ChdHunk& h) { h.crc ^= 1; }); }, 0, "hunk 0 fails its CRC"},
      {"v4 mini CRC",
       [] { return WithHunk(Base(4), 0, [](ChdHunk& h) { h = ChdReference(ChdHunk::Kind::Mini, 0x0102030405060708); }); }, 0,
       "hunk 0 fails its CRC"},
      {"cdzl garbage",
       [] { return WithHunk(Base(), 0, [](ChdHunk& h) { std::fill(h.data.begin() + 3, h.data.end(), 0xFF); }); },
       0, "hunk 0 does not decode (cdzl)"},
      {"zlib garbage",
       [] { return WithHunk(Base(), 1, [](ChdHunk& h) { std::fill(h.data.begin(), h.data.end(), 0xFF); }); }, 1,
       "hunk 1 does not decode (zlib)"},
      {"zlib stream short of the hunk",
       [] { return WithHunk(Base(), 1, [](ChdHunk& h) { h.data = ChdCompressed(ZlibCodec, Bytes(4000, 7)); }); }, 1,
       "hunk 1 does not decode (zlib)"},
      {"cdzl sectors short of the hunk",
       [] { return WithHunk(Base(), 0, [](ChdHunk& h) { h.data = ChdCompressed(CdZlibCodec, Bytes(2448, 7)); }); },
       0, "hunk 0 does not decode (cdzl)"},
      {"lzma stream short of the hunk",
       [] {
         ChdFileModel image =
             ChdPlanned(Logical(), 5, HunkBytes, {LzmaCodec, ZstdCodec, 0, 0}, {Meta(ChdTag("CHT2"), GoodTrack)});
         // The stream itself is complete, but it unpacks to 4000 bytes where 4896 are due.
         // Checking only for stream errors would miss that the last 896 bytes of the buffer were
         // never filled.
         image.hunks[0].data = ChdCompressed(LzmaCodec, Bytes(4000, 7));
         return ChdBytes(image);
       },
       0, "hunk 0 does not decode (lzma)"},
      {"zstd frame short of the hunk",
       [] {
         ChdFileModel image =
             ChdPlanned(Logical(), 5, HunkBytes, {LzmaCodec, ZstdCodec, 0, 0}, {Meta(ChdTag("CHT2"), GoodTrack)});
         // Replaced after planning, so the hunk keeps the slot and CRC it was given for its real
         // data.
         image.hunks[1].data = ChdCompressed(ZstdCodec, Bytes(4000, 7));
         return ChdBytes(image);
       },
       1, "hunk 1 does not decode (zstd)"},
      {"no such hunk", [] { return GoodV5; }, 8, "hunk 8 does not exist"},
  };
  const ScratchDir dir;
  for (const HunkFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    WriteFile(dir / "disc.chd", fault.file());
    // Opened without a catch: a refusal here would throw and fail the test, since these faults
    // must not be noticed at opening.
    const ChdFile chd(dir / "disc.chd");
    Bytes hunk(chd.HunkBytes());
    EXPECT_EQ(chd.DecodeHunk(fault.hunk, hunk), fault.problem);
    // A failed hunk must not spoil the reader for the others. Hunk 2 serves as the sound
    // neighbour, and hunk 3 takes over if a fault is ever put in hunk 2.
    const std::uint32_t other = fault.hunk == 2 ? 3 : 2;
    EXPECT_EQ(chd.DecodeHunk(other, hunk), "") << "hunk " << other;
  }
}

// A file cut short after it was opened: its hunks, compressed or stored, cannot be read.
TEST(ChdDamage, HunkPastTheEndOfAShortenedFile) {
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", GoodV4);
  const ChdFile chd(dir / "disc.chd");
  // Has to come after opening: the reader already holds a map that points past the 2000 bytes now
  // left.
  WriteFile(dir / "disc.chd", Bytes(GoodV4.begin(), GoodV4.begin() + 2000));
  Bytes hunk(chd.HunkBytes());
  EXPECT_EQ(chd.DecodeHunk(7, hunk), "hunk 7 could not be read");
  // Makes sure that the second read covers a stored hunk. It needs 4896 bytes, more than the 2000
  // left, so it cannot be complete wherever it starts.
  ASSERT_EQ(chd.Map()[4].kind, ChdHunkEntry::Kind::Stored);
  EXPECT_EQ(chd.DecodeHunk(4, hunk), "hunk 4 could not be read");
}

}  // namespace
