// The one writer of the CHD images that the tests make themselves (the
// unit tests, the end-to-end tests; the CHD fuzz seeds were written with
// it): version 5 with a Huffman-coded map (hunks in zlib, zstd, lzma, cdzl or
// cdzs, stored, copies of earlier hunks, parent references, the pseudo-types
// that code no reference, types one by one or in runs) or, without a codec,
// the uncompressed map; versions 3 and 4 (zlib, stored, mini, copied and
// parent hunks, with or without their CRC). An image is built as a
// ChdFileModel, from the sectors of a disc (ChdOf) or from logical data
// (ChdPlanned), every field of which a test may change to make a damaged
// one, and then laid out as bytes by ChdBytes, which computes what was not
// set by hand. Its checksums are the tests' own (tests/support/sha1, cd_ecc
// and a CRC-16 of its own), not the program's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/sha1.h"

// A track of the disc in a BIN, as CHD track metadata records it.
struct ChdDiscTrack {
  std::string type = "MODE2_RAW";  // MODE1, MODE1_RAW, MODE2, MODE2_RAW, AUDIO ...
  std::int64_t frames = 0;         // its sectors in the BIN, a held pregap included
  std::int64_t pregap = 0;
  bool pregapHeld = true;  // the pregap is the first `pregap` of `frames` (INDEX 00), else a PREGAP line
  std::int64_t postgap = 0;
};

// The tracks of a sheet of one BINARY file with `binBytes` bytes, as chdman
// createcd reads them: TRACK lines, INDEX 00/01, PREGAP and POSTGAP.
std::vector<ChdDiscTrack> ChdTracksOfSheet(const std::string& sheet, std::uint64_t binBytes);

// The CHT2 (or, `older`, CHTR) text of track `number`, its NUL included.
Bytes ChdTrackText(int number, const ChdDiscTrack& track, bool older = false);

enum class ChdLayout {
  V5Cdzs,  // CD Zstandard: sector data and subcode each a zstd frame
  V5Zstd,  // plain Zstandard of whole hunks
  V5Cdzl,  // CD Deflate, as chdman writes it (so that chdman 0.251 reads the layout)
  V5None,  // no codec: every hunk stored whole, at a multiple of the hunk size, in the uncompressed map
  V4Zlib,
  V3Zlib,
};

// The four ASCII bytes of a codec or metadata tag as one big-endian number.
std::uint32_t ChdFourCc(const char (&tag)[5]);

struct ChdHunk {
  enum class Kind : std::uint8_t {
    Codec,   // `data` in the codec of `slot` (v5) or zlib (v3/v4)
    Stored,  // `data` is the hunk as it is
    Self,    // a copy of hunk `ref` of this file
    Parent,  // the parent's data at unit (v5) or hunk (v3/v4) `ref`
    Mini,    // v3/v4: the 8-byte value `ref` repeated; v5 without a codec: a hunk of zeros
  };
  Kind kind = Kind::Stored;
  int slot = 0;
  Bytes data;              // the bytes in the file
  std::uint32_t crc = 0;   // of the decoded hunk: CRC-16 (v5), CRC-32 (v3/v4)
  std::uint64_t ref = 0;
  std::optional<std::uint64_t> length;  // the length the map gives, instead of data's
  std::optional<std::uint64_t> offset;  // v3/v4: the offset the map gives, instead of data's
  // The map's type code, instead of the kind's: v5 9 and 10 code a copy of
  // the hunk copied last (`ref`) or of the one after it, 11 to 13 a parent
  // reference, without coding `ref`; a code past 13 is undefined.
  std::optional<std::uint8_t> type;
  bool crcChecked = true;               // v3/v4: false sets the "no CRC" flag
};

struct ChdMetadata {
  std::uint32_t tag = 0;
  std::uint8_t flags = 0x01;  // in the overall SHA-1
  Bytes data;
  std::optional<std::size_t> nextEntry;     // points at this entry instead of the following one
  std::optional<std::uint64_t> nextOffset;  // written as it is
  std::optional<std::uint32_t> length;      // instead of data's
};

struct ChdFileModel {
  int version = 5;
  std::uint32_t headerLength = 124;
  std::array<std::uint32_t, 4> codecs{};  // v5
  std::uint32_t compression = 1;          // v3/v4: 1 zlib
  std::uint32_t flags = 0;                // v3/v4: 1 has a parent
  std::uint32_t totalHunks = 0;           // v3/v4
  std::uint64_t logicalBytes = 0;
  std::uint32_t hunkBytes = 0;
  std::uint32_t unitBytes = 2448;  // v5
  Sha1Bytes rawSha1{}, overallSha1{}, parentSha1{};
  std::vector<ChdMetadata> metadata;
  std::vector<ChdHunk> hunks;
  // Instead of where ChdBytes puts them:
  std::optional<std::uint64_t> mapOffset, metadataOffset;  // v5 map; the first metadata entry
  std::optional<std::uint64_t> firstHunkOffset;            // v5 map header
  std::optional<std::uint16_t> mapCrc;                     // v5
  std::optional<std::array<std::uint8_t, 16>> typeCodeLengths;  // v5 map; each code 4 bits long
  bool endOfListCookie = true;                                  // v3/v4
  // v5 map: a type that repeats coded as a run (types 7 and 8), as chdman codes it.
  bool typeRuns = false;
};

// The image of the disc in `bin` (its 2352-byte sectors, audio little-endian)
// in `layout`, `hunkFrames` frames a hunk. Hunks that equal an earlier one are
// self references, hunks of one repeated 8-byte value in v3/v4 mini hunks,
// hunks that do not shrink are stored; in the CD codecs the sectors with a
// sound sync and ECC are flagged for rebuilding. Every CRC and SHA-1 is right.
ChdFileModel ChdOf(const Bytes& bin, const std::vector<ChdDiscTrack>& tracks, ChdLayout layout, int hunkFrames = 8);

// The logical data of the disc: 2448-byte frames, tracks padded to 4 frames.
Bytes ChdLogicalData(const Bytes& bin, const std::vector<ChdDiscTrack>& tracks);

// The overall SHA-1 of the image's raw SHA-1 and checksummed metadata.
Sha1Bytes ChdOverallSha1(const ChdFileModel& image);

// Hunks 0, `step`, 2 × `step` ... of the image of `logical` (ChdLogicalData)
// stored as they are.
void StoreChdHunks(ChdFileModel& image, const Bytes& logical, std::size_t step);

// The image of `logical` (whole hunks of it; the rest zero) with `metadata`,
// every CRC and SHA-1 right: a hunk that equals an earlier one is a copy of
// it; v3/v4 hunks of one repeated 8-byte value are mini hunks; every fifth
// hunk is stored; the others are in zlib (v3/v4) or in the codecs of
// `codecs` by turns (v5). A v5 CHD of no codec stores every hunk but those
// of zeros, in its uncompressed map.
ChdFileModel ChdPlanned(const Bytes& logical, int version, std::uint32_t hunkBytes,
                        const std::array<std::uint32_t, 4>& codecs, std::vector<ChdMetadata> metadata);

// A metadata entry of `tag` holding `data`; of `text` and its NUL.
ChdMetadata ChdDataEntry(std::uint32_t tag, Bytes data);
ChdMetadata ChdTextEntry(std::uint32_t tag, const std::string& text);

// The CHCD table of `rows` (type, subtype, data size, subcode size, frames,
// padding frames, as CHCD numbers them), in the byte order of a big- or a
// little-endian machine.
Bytes ChdTrackTable(const std::vector<std::array<std::uint32_t, 6>>& rows, bool littleEndian);

// A hunk that holds no data of its own (a copy, a parent reference or a
// mini hunk) with `ref`, and the map type `type` instead of its kind's.
ChdHunk ChdReference(ChdHunk::Kind kind, std::uint64_t ref, std::optional<std::uint8_t> type = std::nullopt);

// `hunk` in `codec` (zlib, zstd, lzma, cdzl, cdzs) as the tests compress it;
// in the CD codecs the sectors with a sound sync and ECC are flagged for
// rebuilding.
Bytes ChdCompressed(std::uint32_t codec, const Bytes& hunk);

// The CRC-16 of a v5 hunk, the CRC-32 of a v3/v4 one.
std::uint16_t ChdHunkCrc16(const Bytes& hunk);
std::uint32_t ChdHunkCrc32(const Bytes& hunk);

// Puts the `width`-byte big-endian `value` at `at`.
void PutBig(Bytes& bytes, std::size_t at, std::uint64_t value, int width);

// The file.
Bytes ChdBytes(const ChdFileModel& image);
