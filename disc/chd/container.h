// A CHD file ("MComprHD", versions 3, 4 and 5) holding a CD: its header,
// its hunk map and its track metadata, checked when it is opened, and its
// hunks decoded one at a time. Every integer in the file is big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/system_file.h"
#include "disc/chd/checksums.h"
#include "disc/chd/map.h"
#include "disc/chd/metadata.h"

class ByteStream;

class ChdFile {
 public:
  static constexpr std::uint32_t FrameBytes = 2448;

  // Opens `path` and checks the header, the map and the metadata before
  // anything is written; a fault ends the run through Fatal:
  // "Error in CHD image!  NAME: what is wrong.", status 1.
  explicit ChdFile(const std::string& path);
  ChdFile(const ChdFile&) = delete;
  ChdFile& operator=(const ChdFile&) = delete;

  int Version() const { return version_; }
  std::uint32_t HunkBytes() const { return hunkBytes_; }
  std::uint32_t HunkCount() const { return static_cast<std::uint32_t>(map_.size()); }
  std::uint64_t LogicalBytes() const { return logicalBytes_; }
  const std::vector<ChdTrack>& Tracks() const { return tracks_; }
  // The codec tag of each slot (0 when empty), and each hunk's entry.
  const std::array<std::uint32_t, 4>& Codecs() const { return codecs_; }
  const std::vector<ChdHunkEntry>& Map() const { return map_; }

  // Decodes hunk `index` into `out` (HunkBytes() long) and checks its CRC.
  // Safe from several threads at once (positioned reads; no shared mutable
  // state). Never ends the run itself: returns "" on success or what went
  // wrong, e.g. "hunk 12 fails its CRC", "hunk 12 does not decode (cdlz)",
  // "hunk 12 could not be read".
  std::string DecodeHunk(std::uint32_t index, std::span<std::uint8_t> out) const;

  // The SHA-1 of the first LogicalBytes() bytes of the logical data, as the
  // header records it; RecordsRawSha1() is false when the field is all
  // zero (chdman leaves it so in uncompressed CHDs).
  const Sha1Digest& RawSha1() const { return rawSha1_; }
  bool RecordsRawSha1() const { return rawSha1_ != Sha1Digest{}; }

 private:
  // Closes the file however the constructor ends.
  struct OpenFile {
    SystemFile handle = NoFile;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();
  };

  OpenFile file_;
  int version_ = 0;
  std::uint32_t hunkBytes_ = 0;
  std::uint64_t logicalBytes_ = 0;
  std::array<std::uint32_t, 4> codecs_{};
  std::vector<ChdHunkEntry> map_;
  std::vector<ChdTrack> tracks_;
  Sha1Digest rawSha1_{};
};

// Checks the raw SHA-1 for a caller that decodes every hunk in order anyway:
// hand it each hunk as decoded (the tail of the last one past the logical
// size is left out here), then ask Verdict.
class ChdRawDataCheck {
 public:
  explicit ChdRawDataCheck(const ChdFile& file);
  void AddHunk(std::span<const std::uint8_t> hunk);
  // "" when the data matches the recorded SHA-1 (or none is recorded), else
  // "the data does not match the SHA-1 its header records".
  std::string Verdict();

 private:
  Sha1 digest_;
  Sha1Digest expected_;
  bool recorded_;
  std::uint64_t remaining_;
};

// Whether the stream begins with the CHD signature "MComprHD" (leaves it at
// offset 0).
bool BeginsWithChdSignature(ByteStream& stream);
