// The tracks of a cdrdao TOC file as its text gives them: each a mode, a
// list of pieces and its index marks. Where the pieces lie in their files,
// and so the rows, is worked out by the TOC reader (toc_image.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LayoutRefusal;

struct TocPiece {
  int line = 0;
  std::string file;                    // empty: zeros no file holds (ZERO, SILENCE, PREGAP)
  std::int64_t offset = 0;             // bytes into the file
  std::optional<std::int64_t> length;  // bytes; nothing: up to the end of the file
};

struct TocIndexMark {
  int line = 0;
  std::int64_t blocks = 0;  // after index 1
};

struct TocTrack {
  int line = 0;
  int number = 0;
  std::int32_t sectorSize = 0;      // bytes of one block of the track's mode
  bool mode1 = false;               // MODE1 or MODE1_RAW
  std::int32_t subchannelSize = 0;  // 96 with RW or RW_RAW, stored after each block
  std::vector<TocPiece> pieces;
  // Index 1 lies `startBlocks` blocks after the track's start (START with a
  // time), or where its first `startAfterPieces` pieces end, rounded up to a
  // block (a bare START, or PREGAP); at the start without either.
  int startLine = 0;
  std::optional<std::int64_t> startBlocks;
  std::optional<std::size_t> startAfterPieces;
  std::vector<TocIndexMark> indexes;

  std::int64_t Stride() const { return std::int64_t{sectorSize} + subchannelSize; }
};

// Parses the whole text; any fault ends the run through `refuse`, naming the
// line where it lies.
std::vector<TocTrack> ParseTocText(std::string_view text, const LayoutRefusal& refuse);

// True when `word` names a track mode (AUDIO, MODE1, ... MODE2_FORM_MIX).
bool IsTocTrackMode(std::string_view word);
