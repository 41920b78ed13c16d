/*
 * Turns the text of a TOC file into a list of tracks by recursive descent, with one token of
 * lookahead in token_. Parse reads the disc's header words, then each TRACK with its flags, pieces
 * and index marks. A parsing method finds the first token of its construct in token_ and leaves
 * there the token that follows it. There is no recovery: the first problem goes through Fail to
 * the refusal, and parsing stops. Catalog number, ISRC, flags and CD-TEXT are checked for form at
 * most and leave nothing in the result.
 */
#include "disc/toc/grammar.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "base/ascii.h"
#include "base/name_rules.h"
#include "disc/model/image_layout.h"
#include "disc/toc/tokens.h"

namespace {

constexpr std::size_t MaxTracks = 99;
constexpr std::size_t MaxIndexMarks = 98;
constexpr std::int64_t BytesPerSample = 4;  // 16-bit stereo
constexpr int CatalogDigits = 13;

struct TocMode {
  const char* name;
  std::int32_t blockSize;
};

// Bytes of one block in the data file, by mode. MODE0 is a mode of ZERO
// pieces only.
constexpr std::array<TocMode, 8> TrackModes{{{"AUDIO", 2352},
                                             {"MODE1", 2048},
                                             {"MODE1_RAW", 2352},
                                             {"MODE2", 2336},
                                             {"MODE2_RAW", 2352},
                                             {"MODE2_FORM1", 2048},
                                             {"MODE2_FORM2", 2324},
                                             {"MODE2_FORM_MIX", 2336}}};

// No entry of the table has size 0, so 0 can stand for "not a track mode". MODE0 gives 0 as well,
// which is why ZERO tests for it separately.
std::int32_t BlockSizeOfMode(const TocToken& token) {
  if (token.kind != TocTokenKind::Word) return 0;
  for (const TocMode& mode : TrackModes)
    if (token.text == mode.name) return mode.blockSize;
  return 0;
}

bool IsWord(const TocToken& token, const char* word) { return token.kind == TocTokenKind::Word && token.text == word; }

bool IsSymbol(const TocToken& token, char symbol) {
  return token.kind == TocTokenKind::Symbol && token.text[0] == symbol;
}

// The quotes matter: 13 bare digits do not make a String token and are turned down.
bool IsCatalogNumber(const TocToken& token) {
  return token.kind == TocTokenKind::String && token.text.size() == std::size_t{CatalogDigits} &&
         std::all_of(token.text.begin(), token.text.end(), IsAsciiDigit);
}

std::string Described(const TocToken& token) {
  switch (token.kind) {
    case TocTokenKind::Word: return "the word " + token.text;
    case TocTokenKind::Number: return "the number " + std::to_string(token.number);
    case TocTokenKind::Time: return "a time";
    case TocTokenKind::String: return "a string";
    case TocTokenKind::Symbol: return "'" + token.text + "'";
    case TocTokenKind::End: return "the end of the file";
    case TocTokenKind::Fault: return token.text;
  }
  return {};
}

class TocParser {
 public:
  // Advance runs in the body, after lexer_ and refuse_ are set, because reading the first token
  // needs the one and a fault in it the other.
  TocParser(std::string_view text, const LayoutRefusal& refuse) : lexer_(text), refuse_(refuse) { Advance(); }

  std::vector<TocTrack> Parse();

 private:
  void Advance();
  // Moves on only when the word matches, so alternatives can be tried one after another on the
  // same token.
  bool Take(const char* word);
  // The format is argument 3, not 2, because a member function's hidden object pointer counts as
  // the first.
  [[noreturn]] void Fail(int line, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  [[noreturn]] void Unexpected(const char* wanted) const;

  void ParseCatalog();
  void SkipCdText();
  TocTrack ParseTrack(int number);
  void ParseFlags();
  void ParseStart(TocTrack& track);
  bool ParsePiece(TocTrack& track);
  void ParseIndexMarks(TocTrack& track);

  std::string FileName();
  std::int64_t Offset();
  std::int64_t Time(const char* what);
  std::optional<std::int64_t> Length(const TocTrack& track, std::int64_t bytesPerUnit, bool required);

  TocLexer lexer_;
  const LayoutRefusal& refuse_;
  TocToken token_;
};

// A lexical fault ends the run here, so code that moves on through Advance needs no test for Fault
// tokens.
void TocParser::Advance() {
  token_ = lexer_.Next();
  if (token_.kind == TocTokenKind::Fault) Fail(token_.line, "%s", token_.text.c_str());
}

bool TocParser::Take(const char* word) {
  if (!IsWord(token_, word)) return false;
  Advance();
  return true;
}

void TocParser::Fail(int line, const char* format, ...) const {
  char problem[256];
  va_list arguments;
  va_start(arguments, format);
  // A problem longer than 255 characters is cut, still with its terminating zero.
  std::vsnprintf(problem, sizeof problem, format, arguments);
  va_end(arguments);
  refuse_("line %d: %s", line, problem);
}

void TocParser::Unexpected(const char* wanted) const {
  Fail(token_.line, "%s where %s was expected", Described(token_).c_str(), wanted);
}

std::vector<TocTrack> TocParser::Parse() {
  // Disc types and CATALOG may come in any order and more than once; the first other word ends the
  // header.
  for (;;) {
    if (IsWord(token_, "CATALOG")) {
      ParseCatalog();
    } else if (!Take("CD_DA") && !Take("CD_ROM") && !Take("CD_ROM_XA") && !Take("CD_I")) {
      break;
    }
  }
  // The number must be there but is not kept: tracks are numbered from 1 in file order, whatever
  // it says.
  if (Take("FIRST_TRACK_NO")) {
    if (token_.kind != TocTokenKind::Number) Unexpected("the first track's number");
    Advance();
  }
  if (IsWord(token_, "CD_TEXT")) SkipCdText();
  std::vector<TocTrack> tracks;
  while (IsWord(token_, "TRACK")) {
    if (tracks.size() == MaxTracks) Fail(token_.line, "a TRACK beyond the 99 a disc holds");
    tracks.push_back(ParseTrack(static_cast<int>(tracks.size()) + 1));
  }
  // The pieces of a track come before its INDEX lines.
  if (token_.kind != TocTokenKind::End)
    Unexpected(tracks.empty()                    ? "TRACK"
               : tracks.back().indexes.empty() ? "a piece, START, END, INDEX or TRACK"
                                               : "INDEX or TRACK");
  if (tracks.empty()) Fail(token_.line, "the file holds no TRACK");
  return tracks;
}

// The line of a catalog number that is missing, not in quotes or not 13
// digits is the fault, not the line of the word after it. What stands there
// is shown as written: a number's digits, even a lexical fault.
void TocParser::ParseCatalog() {
  const int line = token_.line;
  // Goes past Advance on purpose: that would report a lexical fault in its own words before the
  // catalog number could be named as the problem.
  token_ = lexer_.Next();
  if (IsCatalogNumber(token_)) return Advance();
  if (token_.kind == TocTokenKind::End || token_.line != line)
    Fail(line, "CATALOG without its number, %d digits in quotes", CatalogDigits);
  const std::string written =
      token_.kind == TocTokenKind::String ? '"' + token_.text + '"' : std::string(lexer_.WordAt(token_.offset));
  // At most 40 characters are shown, so that a long word cannot push the rest of the message out
  // of Fail's buffer.
  Fail(line, "the catalog number %.40s is not %d digits in quotes", written.c_str(), CatalogDigits);
}

// CD-TEXT says nothing about where the data lies: the block is passed over,
// braces counted.
void TocParser::SkipCdText() {
  const int line = token_.line;
  Advance();
  if (!IsSymbol(token_, '{')) Unexpected("'{' after CD_TEXT");
  // The depth starts at 1 for the brace already in token_; "{ { } }" takes it through 1, 2, 1 and
  // 0. Braces within quoted text are part of a String token and do not count.
  for (std::int64_t depth = 1; depth > 0;) {
    Advance();
    if (token_.kind == TocTokenKind::End) Fail(line, "the CD_TEXT block has no closing '}'");
    if (IsSymbol(token_, '{')) ++depth;
    if (IsSymbol(token_, '}')) --depth;
  }
  Advance();
}

TocTrack TocParser::ParseTrack(int number) {
  TocTrack track;
  track.line = token_.line;
  track.number = number;
  Advance();
  track.sectorSize = BlockSizeOfMode(token_);
  if (track.sectorSize == 0)
    Unexpected("a mode (AUDIO, MODE1, MODE1_RAW, MODE2, MODE2_RAW, MODE2_FORM1, MODE2_FORM2, MODE2_FORM_MIX)");
  // Must be read before Advance replaces the mode word.
  track.mode1 = token_.text.starts_with("MODE1");
  Advance();
  // Has to be known before any time is turned into bytes, since the stride includes it: a block of
  // AUDIO RW takes 2352 + 96 = 2448 bytes.
  if (Take("RW") || Take("RW_RAW")) track.subchannelSize = 96;
  ParseFlags();
  if (IsWord(token_, "CD_TEXT")) SkipCdText();
  if (IsWord(token_, "PREGAP")) {
    track.startLine = token_.line;
    Advance();
    // The pregap becomes a piece without a file, in bytes like the others: 00:02:00 in a MODE1
    // track without subchannel data is 150 * 2048 = 307200. The track's start then lies after this
    // one piece.
    track.pieces.push_back({track.startLine, "", 0, Time("PREGAP") * track.Stride()});
    track.startAfterPieces = 1;
  }
  for (;;) {
    if (IsWord(token_, "START")) {
      ParseStart(track);
    } else if (Take("END")) {
      // The post-gap it marks holds the pieces' bytes like the rest of the
      // track, so it stays in the track's last row.
      if (token_.kind == TocTokenKind::Time) Advance();
    } else if (!ParsePiece(track)) {
      break;
    }
  }
  if (track.pieces.empty()) Fail(track.line, "track %d has no piece (DATAFILE, FILE, ZERO, ...)", number);
  ParseIndexMarks(track);
  return track;
}

void TocParser::ParseFlags() {
  for (;;) {
    if (Take("ISRC")) {
      if (token_.kind != TocTokenKind::String) Unexpected("the quoted ISRC");
      Advance();
    } else if (Take("NO")) {
      if (!Take("COPY") && !Take("PRE_EMPHASIS")) Unexpected("COPY or PRE_EMPHASIS after NO");
    } else if (!Take("COPY") && !Take("PRE_EMPHASIS") && !Take("TWO_CHANNEL_AUDIO") && !Take("FOUR_CHANNEL_AUDIO")) {
      return;
    }
  }
}

void TocParser::ParseStart(TocTrack& track) {
  const int line = token_.line;
  // PREGAP has already set the start, so a START after it would give the track two.
  if (track.startBlocks || track.startAfterPieces)
    Fail(line, "a second START, or a START after PREGAP, in track %d", track.number);
  Advance();
  track.startLine = line;
  if (token_.kind == TocTokenKind::Time) {
    track.startBlocks = token_.number;
    Advance();
  } else {
    // Without a time the track starts where the next piece begins: a START after two pieces stores
    // 2.
    track.startAfterPieces = track.pieces.size();
  }
}

bool TocParser::ParsePiece(TocTrack& track) {
  const int line = token_.line;
  TocPiece piece{line, "", 0, std::nullopt};
  if (Take("DATAFILE")) {
    piece.file = FileName();
    piece.offset = Offset();
    // Numbers count bytes here. A missing length stays empty, and a 0 stays 0, unlike for FILE
    // below.
    piece.length = Length(track, 1, false);
  } else if (Take("FILE") || Take("AUDIOFILE")) {
    // Start and length in samples, or a time in blocks; a length of 0 or
    // none runs to the end of the file. SWAP turns the byte order of the
    // samples, which a copy of the blocks does not look at.
    piece.file = FileName();
    Take("SWAP");
    piece.offset = Offset();
    // The byte offset and the start add up: #100 with start 75 gives 100 + 75 * 4 = 400. The start
    // is required, so Length returns a value or does not return, and the dereference has something
    // to read.
    piece.offset += *Length(track, BytesPerSample, true);
    piece.length = Length(track, BytesPerSample, false);
    if (piece.length == 0) piece.length.reset();
  } else if (Take("ZERO")) {
    // The piece's own mode and subchannel words are optional and only passed over; a time is
    // measured with the track's stride, whatever mode stands here.
    if (BlockSizeOfMode(token_) != 0 || IsWord(token_, "MODE0")) Advance();
    if (!Take("RW")) Take("RW_RAW");
    piece.length = Length(track, 1, true);
  } else if (Take("SILENCE")) {
    piece.length = Length(track, BytesPerSample, true);
  } else if (IsWord(token_, "FIFO")) {
    // Refused by name, as otherwise the word would end the pieces and be reported as merely
    // unexpected.
    Fail(line, "a FIFO piece, read from a program through a pipe, cannot be read; a conversion reads files");
  } else {
    // No token has been consumed, so ParseTrack can go on with INDEX or the next TRACK from here.
    return false;
  }
  track.pieces.push_back(std::move(piece));
  return true;
}

void TocParser::ParseIndexMarks(TocTrack& track) {
  while (IsWord(token_, "INDEX")) {
    const int line = token_.line;
    // Indexes run to 99, and 00 and 01 come from the track's start, which leaves 98 for INDEX
    // lines.
    if (track.indexes.size() == MaxIndexMarks) Fail(line, "an INDEX beyond the 98 a track holds");
    Advance();
    track.indexes.push_back({line, Time("INDEX")});
  }
}

std::string TocParser::FileName() {
  if (token_.kind != TocTokenKind::String) Unexpected("a quoted file name");
  std::string name = token_.text;
  const int line = token_.line;
  if (name.empty()) Fail(line, "an empty file name");
  if (name == "-") Fail(line, "the file name \"-\" reads standard input, which a conversion cannot use");
  // Functions that take a C string would stop at the NUL and open a different name.
  if (name.find('\0') != std::string::npos) Fail(line, "a file name holds a NUL byte");
  // The size test comes first because size() - 4 would wrap around for a shorter name.
  if (name.size() >= 4 && EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".wav"))
    Fail(line, "%s is a WAVE file, whose header is not passed over; give its raw samples instead", name.c_str());
  Advance();
  return name;
}

std::int64_t TocParser::Offset() {
  if (!IsSymbol(token_, '#')) return 0;
  Advance();
  if (token_.kind != TocTokenKind::Number) Unexpected("a byte offset after '#'");
  const std::int64_t offset = token_.number;
  Advance();
  return offset;
}

std::int64_t TocParser::Time(const char* what) {
  if (token_.kind != TocTokenKind::Time) {
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "a time m:s:f after %s", what);
    Unexpected(wanted);
  }
  const std::int64_t blocks = token_.number;
  Advance();
  return blocks;
}

// A length as a time counts blocks of the track (its subchannel bytes
// included); as a number, units of `bytesPerUnit` bytes.
std::optional<std::int64_t> TocParser::Length(const TocTrack& track, std::int64_t bytesPerUnit, bool required) {
  // In a MODE1 track without subchannel data 00:01:00 gives 75 * 2048 = 153600 bytes, while the
  // number 1000 gives 4000 at 4 bytes per unit. An optional length that is absent returns empty
  // and leaves the token for the caller.
  std::int64_t bytes = 0;
  if (token_.kind == TocTokenKind::Time)
    bytes = token_.number * track.Stride();
  else if (token_.kind == TocTokenKind::Number)
    bytes = token_.number * bytesPerUnit;
  else if (required)
    Unexpected("a length (a time m:s:f or a number)");
  else
    return std::nullopt;
  Advance();
  return bytes;
}

}  // namespace

std::vector<TocTrack> ParseTocText(std::string_view text, const LayoutRefusal& refuse) {
  return TocParser(text, refuse).Parse();
}

// The match is exact, case included, and MODE0 does not count, as no track can have it.
bool IsTocTrackMode(std::string_view word) {
  return std::any_of(TrackModes.begin(), TrackModes.end(), [&](const TocMode& mode) { return word == mode.name; });
}
