#include "disc/cue/sheet.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/name_rules.h"
#include "base/run_settings.h"
#include "disc/cue/bin_lookup.h"
#include "disc/cue/text.h"
#include "disc/cue/encoding.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"
#include "engine/sector_formats.h"

namespace {

constexpr std::int64_t FramesPerMinute = 4500;
constexpr std::int64_t FramesPerSecond = 75;
constexpr std::int64_t AudioSectorSize = 2352;
// A sheet is a few KiB; UTF-16 text beyond this is not one.
constexpr std::uint64_t MaxUtf16SheetSize = 1 << 20;

// What the reader keeps while it walks the sheet.
struct SheetState {
  bool fileSeen = false;
  bool trackSeen = false;
  int trackNumber = 0;
  char modeDigit = 0;
  std::int32_t sectorSize = 0;
  std::optional<std::int64_t> lastIndexLba;
  bool endLimited = false;
};

// The file of the latest FILE line. Rows of a sheet whose first INDEX lines
// come before any FILE line belong to the first file.
std::int16_t CurrentFile() { return static_cast<std::int16_t>(DiscFiles.empty() ? 0 : DiscFiles.size() - 1); }

// Size of a file of the sheet; 0 while its FILE line has not been read.
std::uint64_t FileSize(std::int16_t file) {
  const auto index = static_cast<std::size_t>(file);
  return index < DiscFiles.size() ? DiscFiles[index].Size : 0;
}

// The end of the last whole sector of the row's file: a part sector at the
// end of a file belongs to no row.
std::int64_t LastWholeSectorEnd(const TrackEntry& row) {
  const auto size = static_cast<std::int64_t>(FileSize(row.File));
  return size / row.SectorSize * row.SectorSize;
}

[[noreturn]] void RefuseSheet(const char* problem) { Fatal("Error in CUE file!  %s\n\n", problem); }

bool StartsWith(const std::string& word, const char* keyword) { return word.rfind(keyword, 0) == 0; }

// Bytes per sector of a TRACK line's mode text: characters 7 to 10 of
// MODEd/nnnn. CD audio sectors are 2352 bytes; other texts (CDI/2336) give
// the number after their '/'.
std::int32_t SectorSizeOfMode(const std::string& mode) {
  if (mode == "AUDIO") return AudioSectorSize;
  std::size_t sizeStart = 6;
  if (!StartsWith(mode, "MODE")) {
    std::size_t slash = mode.find('/');
    sizeStart = slash == std::string::npos ? mode.size() : slash + 1;
  }
  return sizeStart < mode.size() ? ReadNumber(std::string_view(mode).substr(sizeStart, 4)) : 0;
}

std::string ReadFileName(CueText& text) {
  std::optional<std::string> word = text.ReadWord();
  if (!word) RefuseSheet("FILE line without a file name.");
  std::string name = *word;
  if (name.front() != '"') return name;
  if (name == "\"") return std::string();  // a lone quote opens and closes an empty name
  // The words of a quoted name are joined with single blanks.
  while (name.size() < 2 || name.back() != '"') {
    std::optional<std::string> more = text.ReadWord();
    if (!more) RefuseSheet("FILE name without its closing quote.");
    name += ' ';
    name += *more;
  }
  return name.substr(1, name.size() - 2);
}

// A FILE word: opens the image it names, which the INDEX lines below it
// count in.
void HandleFile(CueText& text, SheetState& state) {
  if (DiscFiles.size() == MaxDiscFiles)
    Fatal("Error in CUE file!  More than %zu FILE lines.\n\n", MaxDiscFiles);
  state.fileSeen = true;
  const std::string name = ReadFileName(text);
  if (!OpenBinImage(name, RunSettings.InputName))
    Fatal("%s could not be opened or accessed.\nThe filename specified inside the CUE file could be wrong\n\n",
          AdjustBinName(name).c_str());
  DiscFiles.push_back({name, InputStream.Name(), GetFileSize(InputStream)});
}

void HandleTrack(CueText& text, SheetState& state) {
  std::optional<int> number = text.ReadNumber();
  std::optional<std::string> mode = text.ReadWord();
  if (!number || !mode) RefuseSheet("TRACK line without its number or mode.");
  text.SkipWhiteSpace();
  state.trackSeen = true;
  state.trackNumber = *number;
  state.modeDigit = mode->size() > 4 ? (*mode)[4] : 0;
  state.sectorSize = SectorSizeOfMode(*mode);
  if (state.sectorSize <= 0 || static_cast<std::uint32_t>(state.sectorSize) > ChunkLimit)
    RefuseSheet("TRACK line with a sector size outside 1 to 32705.");
}

// In the same file a row runs up to the next row's first sector, within the
// file, so that rows joined hold every sector of the image: the last sector
// before the next row is a Super Video CD movie's last pack, or 1/75 s of
// sound. A row whose file is followed by another runs to that file's end.
void EndPreviousRow(TrackEntry& row, std::int64_t nextLba, SheetState& state) {
  if (row.File != CurrentFile()) {
    row.EndOffset = LastWholeSectorEnd(row);
    return;
  }
  const std::uint64_t fileSize = FileSize(row.File);
  row.EndOffset = nextLba * row.SectorSize;
  if (static_cast<std::uint64_t>(row.EndOffset) > fileSize) {
    row.EndOffset = static_cast<std::int64_t>(fileSize);
    state.endLimited = true;
  }
}

struct IndexTime {
  int index = 0, minutes = 0, seconds = 0, frames = 0;
};

// The rest of an INDEX line, "%d %d:%d:%d".
bool ReadIndexTime(CueText& text, IndexTime& time) {
  std::optional<int> number = text.ReadNumber();
  if (!number) return false;
  time.index = *number;
  int* fields[] = {&time.minutes, &time.seconds, &time.frames};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !text.Expect(':')) return false;
    number = text.ReadNumber();
    if (!number) return false;
    *fields[i] = *number;
  }
  return true;
}

void HandleIndex(CueText& text, SheetState& state) {
  IndexTime time;
  if (!ReadIndexTime(text, time)) RefuseSheet("INDEX line without its number or time.");
  if (time.index < 0 || time.minutes < 0 || time.seconds < 0 || time.frames < 0)
    RefuseSheet("INDEX line with a negative number.");
  if (!state.trackSeen) RefuseSheet("INDEX line before any TRACK line.");
  text.SkipWhiteSpace();

  const int row = ++RunSettings.TrackCount;
  if (row >= MaxTrackRows) Fatal("Total tracks over 98.  Possible error in CUE file.\n\n");
  const std::int64_t lba = time.minutes * FramesPerMinute + time.seconds * FramesPerSecond + time.frames;
  if (row > 0) EndPreviousRow(TrackTable[row - 1], lba, state);
  TrackEntry& entry = TrackTable[row];
  entry.StartMinutes = static_cast<std::int16_t>(time.minutes);
  entry.StartSeconds = static_cast<std::int16_t>(time.seconds);
  entry.StartFrames = static_cast<std::int16_t>(time.frames);
  entry.SectorSize = state.sectorSize;
  entry.StartOffset = lba * state.sectorSize;
  entry.File = CurrentFile();
  entry.Track = state.trackNumber;
  entry.Index = time.index;
  state.lastIndexLba = lba;
}

// Any word that begins with FILE opens the first file; a later file needs
// the word FILE itself (the prefix kept is one character longer) at the start
// of a line, so that words in titles and comments do not count.
bool IsFileWord(const std::string& word, const CueText& text, const SheetState& state) {
  return state.fileSeen ? word == "FILE" && text.WordBeganLine() : StartsWith(word, "FILE");
}

void ReadWords(CueText& text, SheetState& state) {
  while (std::optional<std::string> word = text.ReadWordPrefix(5)) {
    if (IsFileWord(*word, text, state))
      HandleFile(text, state);
    else if (StartsWith(*word, "TRACK"))
      HandleTrack(text, state);
    else if (StartsWith(*word, "INDEX"))
      HandleIndex(text, state);
  }
}

// A lone Mode 1 track under cue2mpg: row 1 from its INDEX time to the end of
// the image, one whole sector read and its 2048 bytes of user data written.
void TakeMode1Path(const SheetState& state) {
  if (!state.lastIndexLba) RefuseSheet("Mode 1 track without an INDEX line.");
  RunSettings.TrackCount = 1;
  RunSettings.FixBlocks = 0;
  Print("- Mode 1 detected: -fix option automatically disabled.\n");
  const std::int32_t size = state.sectorSize;
  RunSettings.UserReadSize = size;
  RunSettings.UserWriteSize = static_cast<std::int32_t>(Mode1DataSize);
  TrackEntry& row = TrackTable[1];
  row = TrackEntry{.StartSeconds = 1, .SectorSize = size, .StartOffset = size * *state.lastIndexLba, .File = TrackTable[0].File};
  CueStream.Close();
  row.EndOffset = LastWholeSectorEnd(row);
}

void FinishRows(const SheetState& state) {
  CueStream.Close();
  TrackEntry& last = TrackTable[RunSettings.TrackCount];
  last.EndOffset = LastWholeSectorEnd(last);
  if (state.endLimited) Print("\n** BIN size does not match size expected in CUE file. **\n\n");
}

// A sheet saved as UTF-16 is decoded to UTF-8 and then read like any other;
// nothing is returned for a sheet to be read as its bytes are.
std::optional<std::string> DecodedSheet() {
  std::array<std::uint8_t, SheetEncodingSample> head;
  const std::size_t got = CueStream.Read(head.data(), head.size());
  CueStream.Seek(0);
  const SheetEncoding encoding = DetectSheetEncoding(std::span(head.data(), got));
  if (encoding == SheetEncoding::Bytes) return std::nullopt;
  if (encoding == SheetEncoding::Utf32) RefuseSheet("The sheet is saved as UTF-32, which is not read: save it as UTF-8 or UTF-16.");
  const std::uint64_t size = CueStream.SeekToEnd();
  if (size > MaxUtf16SheetSize)
    Fatal("Error in CUE file!  UTF-16 text of %llu bytes, more than the %llu a sheet may have.\n\n",
          static_cast<unsigned long long>(size), static_cast<unsigned long long>(MaxUtf16SheetSize));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  CueStream.Seek(0);
  bytes.resize(CueStream.Read(bytes.data(), bytes.size()));
  std::string problem;
  std::optional<std::string> text = DecodeUtf16(bytes, encoding == SheetEncoding::Utf16BigEndian, problem);
  if (!text) Fatal("Error in CUE file!  UTF-16 text with %s.\n\n", problem.c_str());
  return text;
}

}  // namespace

void ReadCueSheet() {
  if (!CueStream.OpenForReading(RunSettings.InputName))
    Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", RunSettings.InputName.c_str());
  SheetState state;
  std::optional<std::string> decoded = DecodedSheet();
  std::optional<CueText> text;
  if (decoded)
    text.emplace(std::move(*decoded));
  else
    text.emplace(CueStream);
  text->SkipByteOrderMark();
  ReadWords(*text, state);

  if (!state.fileSeen) Fatal("Error in CUE file!  Missing FILE information.\n\n");
  if (RunSettings.TrackCount >= 1) return FinishRows(state);
  if (state.modeDigit != '1') {
    if (RunSettings.TrackCount < 0)
      Fatal("CUE file is incomplete and is missing the necessary track information.\n\n");
    MakeLoneTrackRows();
    return FinishRows(state);
  }
  if (RunSettings.ConversionMode != ConversionMode::CueToMpeg)
    Fatal("\nThere are no plans to support Mode 1 images. *True* VCDs are burned as Mode 2.\n"
          "If you still wish to extract the MPEG stream from the Mode 1 image,\n"
          "try the -cue2mpg option instead.\n"
          "NOTE: Mode 1 support in -cue2mpg not fully tested.\n");
  TakeMode1Path(state);
}
