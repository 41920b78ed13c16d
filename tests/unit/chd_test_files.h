// What the CHD reader's tests share: the sample CHDs, a CHD opened with its
// refusal caught, every hunk decoded, and the BIN a CHD's tracks make.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/chd/container.h"
#include "tests/support/fixtures.h"

// A CHD of the format notes' samples (vcd11_default.chd, vcd11_cdzl.chd,
// av_cdfl.chd).
std::string SampleChd(const std::string& name);

// The message and status when opening `path` ends the run; nothing when it
// opens.
struct ChdRefusal {
  int status = 0;
  std::string message;
};
std::optional<ChdRefusal> RefusalOfChd(const std::string& path);

// Decodes every hunk in order and checks the raw SHA-1: "" or the first
// problem.
std::string DecodeEveryHunk(const ChdFile& chd);

// The logical data, every hunk decoded, up to the logical size.
Bytes LogicalData(const ChdFile& chd);

// What a BIN of the disc holds: each track's FRAMES frames of its data size,
// audio samples turned little-endian.
Bytes BinOfTracks(const ChdFile& chd);

// A CHD written by the tests, for what chdman does not write (v3, v4, zstd
// and cdzs hunks, CHTR and CHCD metadata) and for damaged files.
struct WrittenHunk {
  // v5: 0..3 a codec slot, 4 stored, 5 a copy of hunk `ref`, 6 a parent
  // unit `ref`. v3/v4: 1 zlib, 2 stored, 3 mini (value `ref`), 4 a copy of
  // hunk `ref`, 5 parent, 6 secondary codec; with 0x10, no CRC. v5 also
  // takes the pseudo-types 9 (copy of the last copied hunk, `ref`) and 10
  // (of the hunk after it), which code no reference.
  int type = 4;
  Bytes payload;  // as stored in the file
  std::uint64_t ref = 0;
  std::uint32_t crc = 0;  // of the decoded hunk
  std::optional<std::uint32_t> length;  // the map's length when not the payload's
};
struct ChdMetadataEntry {
  std::uint32_t tag;
  Bytes data;
};
struct ChdImage {
  int version = 5;
  std::uint32_t hunkBytes = 0;
  std::uint64_t logicalBytes = 0;
  std::array<std::uint32_t, 4> codecs{};  // v5
  std::uint32_t compression = 1;          // v3/v4
  std::uint32_t flags = 0;                // v3/v4
  std::vector<ChdMetadataEntry> metadata;
  std::vector<WrittenHunk> hunks;
  Sha1Digest rawSha1{};
  std::uint64_t firstOffsetBias = 0;  // added to where the v5 map says the hunks begin
};

// The file: header, metadata, hunks, map (v5 compressed map after the hunks;
// v3/v4 map after the header).
Bytes WriteChd(const ChdImage& image);

// A CHD of `logical` (whole hunks of it; the rest zero) with `metadata`:
// v5 hunks in the codecs of `codecs` by turns, every fifth stored, repeats
// as copies; v3/v4 hunks in zlib, stored, mini or copies.
ChdImage PlanChd(const Bytes& logical, std::uint64_t logicalBytes, int version, std::uint32_t hunkBytes,
                 const std::array<std::uint32_t, 4>& codecs, std::vector<ChdMetadataEntry> metadata);

// Puts the `width`-byte big-endian `value` at `at`.
void PutBig(Bytes& bytes, std::size_t at, std::uint64_t value, int width);

// The metadata text of one track, NUL included.
Bytes TrackText(const std::string& text);

// The hunk in `codec` as the tests compress it (zlib, lzma, zstd, cdzl, cdzs).
Bytes CompressHunk(std::uint32_t codec, const Bytes& hunk);
