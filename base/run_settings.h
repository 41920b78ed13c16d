// The state of one run, shared by every part of the program: the settings
// record, the three file streams and the measure of a stream's length.
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_stream.h"

enum class ConversionMode : std::int16_t {
  None = 0,
  CueToRaw = 1,
  CueToMpeg = 2,
  CueToDat = 3,
  RawToMpeg = 4,
  RawToDat = 5,
  DatToMpeg = 6,
  CifToMpeg = 7,
  MpegToMpeg = 8,
  MpegToDat = 9,
};

// What the conversion writes; it only chooses the output's default extension.
enum class OutputKind : std::int16_t { RawImage = 0, Dat = 1, Mpeg = 2 };

// Zero at program start, except TrackCount. Offsets and sizes are 64-bit so
// that images beyond 4 GiB work.
struct RunSettingsRecord {
  std::int16_t FixBlocks = 0;
  std::int16_t InitialCorrectionFlag = 0;
  enum OutputKind OutputKind = ::OutputKind::RawImage;
  enum ConversionMode ConversionMode = ::ConversionMode::None;
  std::int16_t RemoveBumper = 0;
  std::int16_t BumperScanDone = 0;
  std::int16_t FirstTrack = 0;
  std::int16_t LastTrack = 0;
  std::int16_t TrackOptionCount = 0;
  // -items: the disc conversions also write each segment play item.
  std::int16_t ExtractItems = 0;
  std::uint32_t ReadSectorSize = 0;
  // Of each ReadSectorSize bytes read, the last ones that are subchannel
  // data, which no output keeps.
  std::uint32_t ReadSubchannelSize = 0;
  std::int32_t UserReadSize = 0;   // 0: not forced
  std::int32_t UserWriteSize = 0;  // 0: not forced
  std::uint32_t ReadChunkSize = 0;
  std::uint32_t WriteChunkSize = 0;
  std::int32_t CorrectionCount = 0;
  std::uint64_t InputSize = 0;
  std::uint64_t InputPosition = 0;
  // The sector at RowStartOffset of the input lies at RowStartSector of the
  // disc (counted from sector 0 of the program area): the address that
  // sectors written into a DAT file without their header get back.
  std::uint64_t RowStartOffset = 0;
  std::int64_t RowStartSector = 0;
  std::string InputName;
  std::string OutputName;
  std::string OutputNameTemplate;
  // The output name is `-`: the output file goes to standard output and
  // the messages to standard error.
  bool ToStandardOutput = false;
  std::int16_t TrackCount = -1;
  // Set when a driver reported a file it could not open or write; the run
  // then goes on to its end but finishes with status 1.
  bool FailureReported = false;
  // Set when -fix gave empty sectors for sectors the disc in a drive would
  // not give: the run ends with status 2, written with sectors missing.
  bool SectorsMended = false;
};

extern RunSettingsRecord RunSettings;

extern ByteStream CueStream;
extern ByteStream InputStream;
extern ByteStream OutputStream;

// Length of an open stream; leaves it at offset 0.
std::uint64_t GetFileSize(ByteStream& stream);
