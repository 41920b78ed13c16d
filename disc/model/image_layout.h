// What the disc image readers share (Nero, CloneCD, Alcohol, DiscJuggler,
// the Video CD data track): refusing a layout with a message that names the
// file and what is wrong, BCD numbers, rows made from disc addresses, and
// the image file found beside a description file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ByteStream;

#include "base/format_check.h"

// The last sector a disc can hold, MSF 99:59:74, as a sector number from the
// program area's start. Any address beyond it marks a broken layout.
inline constexpr std::int64_t LastDiscSector = 449849;
// The first session's lead-in pregap: MSF 00:00:00 is sector -150.
inline constexpr std::int64_t LeadInSector = -150;

// A byte of two BCD digits, 00 to 99; nothing when a digit is above 9.
std::optional<int> FromBcd(std::uint8_t byte);

class LayoutRefusal {
 public:
  LayoutRefusal(const char* format, std::string file) : format_(format), file_(std::move(file)) {}
  const std::string& File() const { return file_; }

  // Ends the run with "Error in <format>!  <file>: <problem>.", status 1.
  [[noreturn]] void operator()(const char* problem, ...) const CHECKS_PRINTF_FORMAT(2, 3);

 private:
  const char* format_;
  std::string file_;
};

// How the sectors of a row lie in its file, and the session it belongs to.
struct RowFormat {
  std::int32_t sectorSize = 0;
  std::int32_t subchannelSize = 0;  // bytes after each sector, dropped on conversion
  std::int16_t session = 1;
  std::int64_t Stride() const { return std::int64_t{sectorSize} + subchannelSize; }
};

// The format of sectors stored `stride` bytes apart: 2448 bytes are a raw
// sector and the 96 bytes of its P-W subchannel.
RowFormat FormatOfStride(std::int64_t stride, std::int16_t session);

// Appends a row of the disc's only image file: index `index` of track
// `track`, sectors of `format` from byte `start` up to `end`, its time the
// disc address `sector`. More rows than the track table holds are refused.
void AppendImageRow(const LayoutRefusal& refuse, int track, int index, std::int64_t sector, const RowFormat& format,
                    std::int64_t start, std::int64_t end);

// An index point of a track after its index 1 (an entry point, a movie's
// chapter): its number and its disc address.
struct IndexPoint {
  int index = 0;
  std::int64_t sector = 0;
};

// A track as an image gives it: where its index 0 and index 1 lie on the
// disc and in the image file, and where it ends in the file. The file holds
// no pregap when offset0 equals offset1.
struct ImageTrack {
  int number = 0;  // the disc's track number
  std::int64_t sector0 = 0, sector1 = 0;
  std::int64_t offset0 = 0, offset1 = 0, end = 0;
  RowFormat format;
  std::vector<IndexPoint> entries;  // index 02, 03 ... in disc order
};

// The rows of a track: its pregap where the file holds one, then index 1
// and each entry point, each up to the next, the last to the track's end.
// An entry point not inside the track after index 1, or not after the one
// before, is refused. `firstOfDisc`: the disc's first pregap begins before
// the program area, where a sheet of the same disc has no bytes; only its
// part from sector 0 on (a hidden track before index 1) becomes a row.
void AppendTrackRows(const LayoutRefusal& refuse, const ImageTrack& track, bool firstOfDisc);

// A disc of one track that is not Mode 1 (a CD-i disc is one Mode 2 track)
// in one row, row 0, becomes rows 0 and 1: row 1 the track, and row 0 keeps
// its values but holds nothing, so that the conversions take the track as a
// run of one row takes it, with every switch, as a lone Mode 1 track of a
// sheet is taken.
void MakeLoneTrackRows();

// The end of an image reader's rows: a disc of one row gets the rows of
// MakeLoneTrackRows when `loneTrackOfOtherMode` (the disc holds one track,
// and it is not Mode 1), and is refused otherwise.
void FinishImageRows(const LayoutRefusal& refuse, bool loneTrackOfOtherMode);

// A description file's name without its extension, and whether that
// extension is written in capitals.
struct ImageName {
  std::string base;
  bool upperCase = false;
};
ImageName ImageNameOf(const std::string& descriptionFile);

// Opens `path`, a file the disc is read from. A FIFO ends the run with the
// message that says what it is, rather than passing for a missing file:
// opening it would wait for a writer, and its bytes cannot be read at an
// offset.
bool OpenImageFile(ByteStream& stream, const std::string& path);

// Opens the file beside the description with the extension `lower` (".img")
// or `upper` (".IMG"): first in the case of the description's own
// extension, then in the other; a FIFO ends the run as for OpenImageFile.
bool OpenBeside(ByteStream& stream, const ImageName& name, const char* lower, const char* upper);

// The `width`-byte little-endian number at `at` of `bytes`, which the caller
// has checked to hold it.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width);

// The `size` bytes at `offset` of the open stream; fewer when the file ends
// first. The caller bounds `size`.
std::vector<std::uint8_t> ReadRegion(ByteStream& stream, std::uint64_t offset, std::size_t size);
