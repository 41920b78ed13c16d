// CHDs that chdman does not write, written by the tests from the samples'
// logical data: v3 and v4 files (zlib, stored, mini and copied hunks), v5
// files in zstd and cdzs, and the older track metadata (CHTR, CHCD).
#include <gtest/gtest.h>

#include <zlib.h>

#include <set>

#include "disc/chd/codecs.h"
#include "disc/chd/container.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/chd_samples.h"
#include "tests/support/chd_writer.h"
#include "tests/unit/chd_reading.h"

namespace {

std::vector<ChdMetadata> Cht2Of(const ChdFile& chd) {
  std::vector<ChdMetadata> entries;
  for (const ChdTrack& t : chd.Tracks())
    entries.push_back(ChdTextEntry(ChdTag("CHT2"), "TRACK:" + std::to_string(t.Number) + " TYPE:" + t.Type +
                                                       " SUBTYPE:" + t.Subtype + " FRAMES:" + std::to_string(t.Frames) +
                                                       " PREGAP:" + std::to_string(t.Pregap) + " PGTYPE:" + t.PregapType +
                                                       " PGSUB:NONE POSTGAP:" + std::to_string(t.Postgap)));
  return entries;
}

// The size check guards the indexing below, but a failed ASSERT leaves only this helper: the
// calling test carries on. Pass `gaps` as false when the metadata under test has no pregap fields.
void ExpectSameTracks(const std::vector<ChdTrack>& got, const std::vector<ChdTrack>& want, bool gaps) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Number, want[i].Number);
    EXPECT_EQ(got[i].Type, want[i].Type);
    EXPECT_EQ(got[i].DataSize, want[i].DataSize);
    EXPECT_EQ(got[i].Frames, want[i].Frames);
    EXPECT_EQ(got[i].FirstFrame, want[i].FirstFrame);
    if (!gaps) continue;
    EXPECT_EQ(got[i].Pregap, want[i].Pregap);
    EXPECT_EQ(got[i].PregapHeld, want[i].PregapHeld);
  }
}

struct WrittenCase {
  const char* name;
  int version;
  // In bytes, and a multiple of the 2448-byte frame in each case here: 4896 is 2 frames, 19584 is
  // 8 and 66096 is 27.
  std::uint32_t hunkBytes;
  // Left empty for v3 and v4, whose images use the single `compression` field instead.
  std::array<std::uint32_t, 4> codecs;
};

// The audio sample's long silence gives mini and copied hunks.
TEST(ChdWritten, EveryVersionAndCodecGivesTheSampleData) {
  SKIP_WITHOUT_CHD_SAMPLES();
  const ChdFile sample(SampleChd("av_cdfl.chd"));
  const Bytes logical = LogicalData(sample);
  const std::vector<WrittenCase> cases{
      {"v4 zlib", 4, 19584, {}},
      {"v3 zlib", 3, 4896, {}},
      {"v5 cdzs zstd", 5, 19584, {CdZstdCodec, ZstdCodec, 0, 0}},
      {"v5 cdzs, 27-frame hunks", 5, 66096, {CdZstdCodec, 0, 0, 0}},
      {"v5 cdzl zlib", 5, 4896, {CdZlibCodec, ZlibCodec, 0, 0}},
  };
  const ScratchDir dir;
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChdFileModel image = ChdPlanned(logical, c.version, c.hunkBytes, c.codecs, Cht2Of(sample));
    WriteFile(dir / "disc.chd", ChdBytes(image));
    const ChdFile chd(dir / "disc.chd");
    EXPECT_EQ(chd.Version(), c.version);
    std::set<ChdHunkEntry::Kind> kinds;
    for (const ChdHunkEntry& entry : chd.Map()) kinds.insert(entry.kind);
    EXPECT_TRUE(kinds.count(ChdHunkEntry::Kind::Compressed) && kinds.count(ChdHunkEntry::Kind::Stored));
    EXPECT_EQ(kinds.count(ChdHunkEntry::Kind::Mini), c.version < 5 ? 1u : 0u);
    ExpectSameTracks(chd.Tracks(), sample.Tracks(), true);
    EXPECT_EQ(DecodeEveryHunk(chd), "");
    EXPECT_TRUE(LogicalData(chd) == logical);
  }
}

TEST(ChdWritten, OlderTrackMetadataGivesTheTracks) {
  SKIP_WITHOUT_CHD_SAMPLES();
  const ChdFile sample(SampleChd("av_cdfl.chd"));
  const Bytes logical = LogicalData(sample);
  // CHCD: count, then type, subtype, data size, subcode size, frames,
  // padding per track, in the byte order of the machine that wrote it.
  const auto table = [](bool littleEndian) {
    return ChdTrackTable({{6, 2, 2352, 0, 300, 0}, {7, 2, 2352, 0, 600, 0}, {7, 2, 2352, 0, 303, 1}}, littleEndian);
  };
  const std::vector<std::pair<const char*, std::vector<ChdMetadata>>> cases{
      {"CHTR",
       {ChdTextEntry(ChdTag("CHTR"), "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:300"),
        ChdTextEntry(ChdTag("CHTR"), "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:600"),
        ChdTextEntry(ChdTag("CHTR"), "TRACK:3 TYPE:AUDIO SUBTYPE:NONE FRAMES:303")}},
      {"CHCD big-endian", {ChdDataEntry(ChdTag("CHCD"), table(false))}},
      {"CHCD little-endian", {ChdDataEntry(ChdTag("CHCD"), table(true))}},
  };
  const ScratchDir dir;
  for (const auto& [name, metadata] : cases) {
    SCOPED_TRACE(name);
    WriteFile(dir / "disc.chd", ChdBytes(ChdPlanned(logical, 4, 19584, {}, metadata)));
    const ChdFile chd(dir / "disc.chd");
    ExpectSameTracks(chd.Tracks(), sample.Tracks(), false);
    EXPECT_EQ(chd.Tracks()[2].Pregap, 0);
  }
}

// A track of more than 65,535 frames in a table written little-endian: each
// of the four bytes of its count in its place.
TEST(ChdWritten, LittleEndianTableGivesALongTrackItsFrames) {
  const Bytes table = ChdTrackTable({{6, 2, 2352, 0, 0x010203, 1}, {7, 2, 2352, 0, 300, 0}}, true);
  // 66,051 + 1 padding frames, then 300: in 428-frame hunks of silence.
  const Bytes logical(66356 * 2448);
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(ChdPlanned(logical, 4, 428 * 2448, {}, {ChdDataEntry(ChdTag("CHCD"), table)})));
  const ChdFile chd(dir / "disc.chd");
  ASSERT_EQ(chd.Tracks().size(), 2u);
  EXPECT_EQ(chd.Tracks()[0].Type, "MODE2_RAW");
  EXPECT_EQ(chd.Tracks()[0].Frames, 66051);
  EXPECT_EQ(chd.Tracks()[1].FirstFrame, 66052);
  EXPECT_EQ(chd.Tracks()[1].Frames, 300);
}

// Subcode after 2048-byte Mode 1 data: the frame's layout is the track's.
TEST(ChdWritten, TrackTypesGiveTheirBytesPerFrame) {
  const std::vector<std::tuple<std::string, std::string, std::uint32_t, std::uint32_t>> types{
      {"MODE1", "RW", 2048, 96},          {"MODE1_RAW", "NONE", 2352, 0}, {"MODE2", "RW_RAW", 2336, 96},
      {"MODE2_FORM1", "NONE", 2048, 0},   {"MODE2_FORM2", "NONE", 2324, 0}, {"MODE2_FORM_MIX", "NONE", 2336, 0},
      {"MODE2_RAW", "RW", 2352, 96},      {"AUDIO", "NONE", 2352, 0}};
  const Bytes logical(8 * 2448, 0x5A);
  const ScratchDir dir;
  for (const auto& [type, subtype, dataSize, subSize] : types) {
    SCOPED_TRACE(type);
    const std::vector<ChdMetadata> metadata{
        ChdTextEntry(ChdTag("CHT2"), "TRACK:1 TYPE:" + type + " SUBTYPE:" + subtype + " FRAMES:7 PREGAP:2 PGTYPE:V" +
                                         type + " PGSUB:" + subtype + " POSTGAP:3")};
    WriteFile(dir / "disc.chd", ChdBytes(ChdPlanned(logical, 5, 4896, {ZlibCodec}, metadata)));
    const ChdFile chd(dir / "disc.chd");
    ASSERT_EQ(chd.Tracks().size(), 1u);
    EXPECT_EQ(chd.Tracks()[0].DataSize, dataSize);
    EXPECT_EQ(chd.Tracks()[0].SubSize, subSize);
    EXPECT_EQ(chd.Tracks()[0].Subtype, subtype);
    EXPECT_EQ(chd.Tracks()[0].PregapType, "V" + type);
    EXPECT_TRUE(chd.Tracks()[0].PregapHeld);
    EXPECT_EQ(chd.Tracks()[0].Postgap, 3);
  }
}

// A v5 CHD without a codec: its uncompressed map gives each stored hunk's
// place, and 0 for a hunk of zeros.
TEST(ChdWritten, UncompressedMapGivesStoredAndZeroHunks) {
  Bytes logical(10 * 4896);
  for (std::size_t i = 0; i < logical.size(); ++i)
    if (i / 4896 % 3 != 1) logical[i] = static_cast<std::uint8_t>(i / 4896 * 40 + i % 13);
  const std::vector<ChdMetadata> metadata{ChdTextEntry(ChdTag("CHTR"), "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:20")};
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(ChdPlanned(logical, 5, 4896, {}, metadata)));
  const ChdFile chd(dir / "disc.chd");
  std::vector<ChdHunkEntry::Kind> kinds;
  for (const ChdHunkEntry& entry : chd.Map()) kinds.push_back(entry.kind);
  const auto S = ChdHunkEntry::Kind::Stored, Z = ChdHunkEntry::Kind::Zero;
  EXPECT_EQ(kinds, (std::vector<ChdHunkEntry::Kind>{S, Z, S, S, Z, S, S, Z, S, S}));
  EXPECT_EQ(DecodeEveryHunk(chd), "");
  EXPECT_TRUE(LogicalData(chd) == logical);
}

// Map types coded as runs, as chdman codes them: a short run (7), long ones
// (8), and a repeat too short for a run, of copies and stored hunks.
TEST(ChdWritten, TypesCodedAsRunsGiveTheirHunks) {
  constexpr std::size_t Hunks = 6 + 303 + 3;
  Bytes logical(Hunks * 4896);
  // Hunk 0 and 5 copies of it (a short run), hunk 6 and 302 copies (two long
  // runs), 3 stored hunks (too few for a run).
  for (std::size_t i = 0; i < logical.size(); ++i) {
    const std::size_t h = i / 4896;
    const std::size_t like = h < 6 ? 0 : h < Hunks - 3 ? 6 : h;
    logical[i] = static_cast<std::uint8_t>(like * 40 + i % 4896 % 13);
  }
  const std::vector<ChdMetadata> metadata{ChdTextEntry(ChdTag("CHTR"), "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:624")};
  ChdFileModel image = ChdPlanned(logical, 5, 4896, {ZlibCodec}, metadata);
  for (std::size_t h = Hunks - 3; h < Hunks; ++h) {
    image.hunks[h] = ChdHunk{};  // stored
    image.hunks[h].data = Slice(logical, h * 4896, 4896);
    image.hunks[h].crc = ChdHunkCrc16(image.hunks[h].data);
  }
  image.typeRuns = true;
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  const ChdFile chd(dir / "disc.chd");
  EXPECT_EQ(DecodeEveryHunk(chd), "");
  EXPECT_TRUE(LogicalData(chd) == logical);
  // The runs take fewer bytes than a code a hunk.
  image.typeRuns = false;
  EXPECT_LT(ReadFile(dir / "disc.chd").size() + 100, ChdBytes(image).size());
}

// A CHD whose data differs from the SHA-1 its header records: every hunk
// passes its CRC, the whole does not.
TEST(ChdWritten, RawSha1MismatchIsReported) {
  const Bytes logical(8 * 2448, 0x11);
  const std::vector<ChdMetadata> metadata{ChdTextEntry(ChdTag("CHTR"), "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:8")};
  ChdFileModel image = ChdPlanned(logical, 5, 4896, {ZlibCodec}, metadata);
  image.rawSha1[7] ^= 1;
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  const ChdFile chd(dir / "disc.chd");
  EXPECT_EQ(DecodeEveryHunk(chd), "the data does not match the SHA-1 its header records");
}

// Copies coded as "the hunk copied last" and "the hunk after it", and v4
// hunks that carry no CRC.
TEST(ChdWritten, CopiesAndUncheckedHunksGiveTheirData) {
  Bytes logical(6 * 4896);
  for (std::size_t i = 0; i < logical.size(); ++i) logical[i] = static_cast<std::uint8_t>(i / 4896 * 40 + i % 13);
  const std::vector<ChdMetadata> metadata{ChdTextEntry(ChdTag("CHTR"), "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:12")};
  ChdFileModel image = ChdPlanned(logical, 5, 4896, {ZlibCodec}, metadata);
  // Hunks 3, 4, 5 become copies of 0, 1, 1: SELF 0, SELF_1, SELF_0.
  image.hunks[3] = ChdReference(ChdHunk::Kind::Self, 0);
  image.hunks[4] = ChdReference(ChdHunk::Kind::Self, 1, 10);
  image.hunks[5] = ChdReference(ChdHunk::Kind::Self, 1, 9);
  const ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  const Bytes expected = Concat({Slice(logical, 0, 3 * 4896), Slice(logical, 0, 4896), Slice(logical, 4896, 4896),
                                 Slice(logical, 4896, 4896)});
  EXPECT_TRUE(LogicalData(ChdFile(dir / "disc.chd")) == expected);

  // Hunk 1 carries no CRC; hunk 2 is a mini hunk of a value whose bytes all
  // differ, stored most significant byte first.
  ChdFileModel old = ChdPlanned(logical, 4, 4896, {}, metadata);
  old.hunks[1].crcChecked = false;
  old.hunks[1].crc ^= 1;
  Bytes mini(4896);
  for (std::size_t i = 0; i < mini.size(); ++i) mini[i] = static_cast<std::uint8_t>(i % 8 + 1);
  old.hunks[2] = ChdReference(ChdHunk::Kind::Mini, 0x0102030405060708);
  old.hunks[2].crc = static_cast<std::uint32_t>(crc32(0, mini.data(), 4896));
  WriteFile(dir / "disc.chd", ChdBytes(old));
  const ChdFile chd(dir / "disc.chd");
  Bytes hunk(4896);
  EXPECT_EQ(chd.DecodeHunk(1, hunk), "");
  EXPECT_TRUE(hunk == Slice(logical, 4896, 4896));
  EXPECT_EQ(chd.DecodeHunk(2, hunk), "");
  EXPECT_TRUE(hunk == mini);
}

}  // namespace
