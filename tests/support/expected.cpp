/*
 * Builds the texts and DAT bytes that tests compare with a program's real output. The DAT is put
 * together from a 44-byte header with its two size fields filled in, then raw sectors whose frame
 * numbers run on without a gap from the lead-in into the stream data.
 */
#include "tests/support/expected.h"

#include <cstdio>

namespace {

const Bytes Template{0x52, 0x49, 0x46, 0x46, 0x44, 0x3F, 0x2D, 0x19, 0x43, 0x44, 0x58, 0x41, 0x66, 0x6D, 0x74,
                     0x20, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x58, 0x41, 0x01, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0x20, 0x3F, 0x2D, 0x19};

void PutLittleEndian(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string Opening(const std::string& source, const std::string& destination, const std::string& method,
                    const std::string& summary) {
  return "\nSorvela v1.5\n\n" + source + "\n" + destination + "\n" + method + "\n" + summary + "\n";
}

std::string Completed(const std::string& output) { return "\n\xFE completed. " + output + " written.\n"; }

Bytes DatHeaderFor(std::size_t fileSize) {
  Bytes header = Template;
  // Each size leaves out what precedes its data: a file of 2396 bytes, one sector, stores 2388
  // here and 2352 at offset 40.
  PutLittleEndian(header, 4, static_cast<std::uint32_t>(fileSize - 8));
  PutLittleEndian(header, 40, static_cast<std::uint32_t>(fileSize - 44));
  return header;
}

Bytes ExpectedMpegDat(const Bytes& stream) {
  // Rounds up, so 2325 bytes need two data sectors and an empty stream none.
  const std::size_t sectors = 30 + (stream.size() + 2323) / 2324;
  Bytes dat = DatHeaderFor(44 + sectors * 2352);
  // Frame 612, or 00:08:12, is the first lead-in sector's; the first data sector gets 642.
  int frames = 8 * 75 + 12;
  for (int k = 0; k < 30; ++k) {
    Bytes sector = RawSector(frames++, Bytes(2324, 0), {0x01, 0x00, 0x60, 0x00}, {0xAF, 0x2B, 0x17, 0xD8});
    dat.insert(dat.end(), sector.begin(), sector.end());
  }
  for (std::size_t offset = 0; offset < stream.size(); offset += 2324) {
    Bytes piece = Slice(stream, offset, 2324);
    piece.resize(2324, 0x00);
    Bytes sector = RawSector(frames++, piece);
    dat.insert(dat.end(), sector.begin(), sector.end());
  }
  return dat;
}

std::string ListingRow(int row, const char* time, int size, long start, long end) {
  char line[128];
  // `%.4d` fills the size with zeros to four digits.
  std::snprintf(line, sizeof line, "    %d        %s     %.4d bytes/sector    %9ld      %9ld\n", row, time, size, start,
                end);
  return line;
}
