// A CHD file ("MComprHD", versions 3, 4 and 5) holding a CD: its header,
// its hunk map and its track metadata, checked when it is opened, and its
// hunks decoded one at a time. Every integer in the file is big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/system_file.h"

class ByteStream;

// One track of a CD CHD, as its CHT2/CHTR/CHCD metadata describes it.
struct ChdTrack {
  int Number = 0;
  // "MODE1", "MODE1_RAW", "MODE2", "MODE2_FORM1", "MODE2_FORM2",
  // "MODE2_FORM_MIX", "MODE2_RAW", "AUDIO"
  std::string Type;
  std::string Subtype;         // "NONE", "RW", "RW_RAW"
  std::uint32_t DataSize = 0;  // sector bytes stored at the start of each 2448-byte frame
  std::uint32_t SubSize = 0;   // subcode bytes stored after them
  std::int64_t Frames = 0;     // FRAMES, a held pregap included
  std::int64_t Pregap = 0;
  bool PregapHeld = false;     // the pregap type begins with V: its frames are in the data
  std::string PregapType;
  std::int64_t Postgap = 0;
  std::int64_t FirstFrame = 0;  // its first frame in the logical data (tracks padded to 4 frames)
};

// Where one hunk's bytes are and how they are stored, once the map is read
// (self references already followed to the hunk they copy).
struct ChdHunkEntry {
  enum class Kind : std::uint8_t {
    Compressed,    // `length` bytes at `offset`, in the codec of slot `codec`
    Stored,        // hunk bytes at `offset`, as they are
    Mini,          // the 8-byte big-endian value `offset` repeated (v3/v4)
    Zero,          // not stored: all zeros (v5 uncompressed map, value 0)
  };
  Kind kind = Kind::Zero;
  std::uint8_t codec = 0;
  bool checked = false;  // `crc` applies (CRC-16 in v5, CRC-32 in v3/v4)
  std::uint32_t length = 0;
  std::uint64_t offset = 0;
  std::uint32_t crc = 0;
};

using Sha1Digest = std::array<std::uint8_t, 20>;

class ChdFile {
 public:
  static constexpr std::uint32_t FrameBytes = 2448;

  // Opens `path` and checks the header, the map and the metadata before
  // anything is written; a fault ends the run through Fatal:
  // "Error in CHD image!  NAME: what is wrong.", status 1.
  explicit ChdFile(const std::string& path);
  ~ChdFile();
  ChdFile(const ChdFile&) = delete;
  ChdFile& operator=(const ChdFile&) = delete;

  int Version() const { return version_; }
  std::uint32_t HunkBytes() const { return hunkBytes_; }
  std::uint32_t HunkCount() const { return static_cast<std::uint32_t>(map_.size()); }
  std::uint64_t LogicalBytes() const { return logicalBytes_; }
  const std::vector<ChdTrack>& Tracks() const { return tracks_; }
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
  bool RecordsRawSha1() const;

 private:
  std::string path_;
  SystemFile file_ = NoFile;
  std::uint64_t fileSize_ = 0;
  int version_ = 0;
  std::uint32_t hunkBytes_ = 0;
  std::uint64_t logicalBytes_ = 0;
  std::array<std::uint32_t, 4> codecs_{};  // the tag of each slot, 0 when empty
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
  ~ChdRawDataCheck();
  void AddHunk(std::span<const std::uint8_t> hunk);
  // "" when the data matches the recorded SHA-1 (or none is recorded), else
  // "the data does not match the SHA-1 its header records".
  std::string Verdict();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the stream begins with the CHD signature "MComprHD" (leaves it at
// offset 0).
bool BeginsWithChdSignature(ByteStream& stream);
