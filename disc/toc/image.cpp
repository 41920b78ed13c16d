#include "disc/toc/image.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/console.h"
#include "base/file_kind.h"
#include "base/run_settings.h"
#include "disc/cue/bin_lookup.h"
#include "disc/model/image_layout.h"
#include "disc/toc/grammar.h"
#include "disc/toc/toc_or_cue.h"
#include "disc/model/track_table.h"

namespace {

using ll = long long;

// A TOC file of 99 tracks with CD-TEXT is a few dozen KiB.
constexpr std::uint64_t MaxTocFileSize = 1 << 20;
// The lines that tell a TOC file from a CUE sheet lie well within this.
constexpr std::size_t SniffSize = 4096;
constexpr std::int16_t NoFile = -1;

// A piece laid out in its track: bytes [trackStart, trackEnd) of the
// track's blocks, held by `file` from `fileOffset` on, or zeros.
struct Span {
  int line = 0;
  std::int64_t trackStart = 0, trackEnd = 0;
  std::int16_t file = NoFile;
  std::int64_t fileOffset = 0;
};

// The row being gathered from the spans of one stretch of a track.
struct RowBytes {
  std::int16_t file = NoFile;
  std::int64_t start = 0, end = 0;  // in the file
  std::int64_t sector = 0;          // disc address of its first block
};

class TocLayout {
 public:
  explicit TocLayout(const LayoutRefusal& refuse) : refuse_(refuse) {}
  void LayOut(const TocTrack& track);

 private:
  [[noreturn]] void Fail(int line, const char* problem, ll a = 0, ll b = 0, ll c = 0) const;
  std::int16_t FileOf(const TocPiece& piece);
  Span SpanOf(const TocTrack& track, const TocPiece& piece, std::int64_t trackBytes);
  std::vector<std::int64_t> MarksOf(const TocTrack& track, std::int64_t start, std::int64_t blocks) const;
  void MakeRow(const TocTrack& track, int index, const std::vector<Span>& spans, std::int64_t from,
               std::int64_t to) const;

  const LayoutRefusal& refuse_;
  std::int64_t trackSector_ = 0;  // where the next track starts on the disc
};

void TocLayout::Fail(int line, const char* problem, ll a, ll b, ll c) const {
  char text[200];
  std::snprintf(text, sizeof text, problem, a, b, c);
  refuse_("line %d: %s", line, text);
}

// Each file is opened once, however many pieces it holds: first beside the
// TOC file, then in the current folder.
std::int16_t TocLayout::FileOf(const TocPiece& piece) {
  for (std::size_t i = 0; i < DiscFiles.size(); ++i)
    if (DiscFiles[i].Name == piece.file) return static_cast<std::int16_t>(i);
  if (DiscFiles.size() == MaxDiscFiles) Fail(piece.line, "a data file beyond the %lld a disc is read from", static_cast<ll>(MaxDiscFiles));
  for (const std::string& path : PlacesOfImage(piece.file, RunSettings.InputName)) {
    if (NamesFifo(path))
      refuse_("line %d: %s is a FIFO (named pipe), which a conversion cannot read", piece.line, path.c_str());
    if (InputStream.OpenForReading(path)) {
      DiscFiles.push_back({piece.file, path, InputStream.SeekToEnd()});
      return static_cast<std::int16_t>(DiscFiles.size() - 1);
    }
  }
  refuse_("line %d: %s could not be opened, beside the TOC file or in the current folder", piece.line,
          piece.file.c_str());
}

Span TocLayout::SpanOf(const TocTrack& track, const TocPiece& piece, std::int64_t trackBytes) {
  Span span{piece.line, trackBytes, trackBytes, NoFile, piece.offset};
  std::int64_t length = 0;
  const std::int64_t stride = track.Stride();
  if (piece.file.empty()) {
    length = *piece.length;
    // Zeros cannot stand inside a row's byte range, so they must fill whole blocks.
    if (trackBytes % stride != 0 || length % stride != 0)
      Fail(piece.line, "%lld bytes of zeros at byte %lld of track %lld are not whole blocks at a block's start", length,
           trackBytes, track.number);
  } else {
    span.file = FileOf(piece);
    const auto size = static_cast<std::int64_t>(DiscFiles[static_cast<std::size_t>(span.file)].Size);
    if (piece.offset > size) Fail(piece.line, "the piece starts at byte %lld, past the end of its file at %lld", piece.offset, size);
    // Legal, but a data file holds whole blocks from its start: such an
    // offset usually counts blocks of another size, and the rows then cut
    // across the sectors.
    if (piece.offset % stride != 0)
      Print("\n** %s: line %d: the offset %lld is not a whole number of %lld-byte blocks. **\n\n",
            refuse_.File().c_str(), piece.line, static_cast<ll>(piece.offset), static_cast<ll>(stride));
    length = piece.length.value_or(size - piece.offset);
    if (length > size - piece.offset)
      Fail(piece.line, "the piece of %lld bytes from byte %lld runs past the end of its file at %lld", length,
           piece.offset, size);
  }
  const std::int64_t room = (LastDiscSector + 1 - trackSector_) * stride - trackBytes;
  if (length > room) Fail(piece.line, "track %lld runs past the disc's last sector (99:59:74)", track.number);
  span.trackEnd = trackBytes + length;
  return span;
}

// Block numbers within the track where its rows begin: 0 when a pregap
// comes first, index 1, then each INDEX.
std::vector<std::int64_t> TocLayout::MarksOf(const TocTrack& track, std::int64_t start, std::int64_t blocks) const {
  if (start >= blocks)
    Fail(track.startLine, "index 1 lies at block %lld of track %lld, which has %lld blocks", start, track.number, blocks);
  std::vector<std::int64_t> marks;
  if (start > 0) marks.push_back(0);
  marks.push_back(start);
  for (const TocIndexMark& index : track.indexes) {
    const std::int64_t block = start + index.blocks;
    if (block <= marks.back() || block >= blocks)
      Fail(index.line, "the INDEX at block %lld of track %lld does not lie after the mark before it and inside the track (%lld blocks)",
           block, track.number, blocks);
    marks.push_back(block);
  }
  return marks;
}

void TocLayout::LayOut(const TocTrack& track) {
  const std::int64_t stride = track.Stride();
  std::vector<Span> spans;
  std::int64_t bytes = 0;
  std::int64_t start = 0;
  for (const TocPiece& piece : track.pieces) {
    spans.push_back(SpanOf(track, piece, bytes));
    bytes = spans.back().trackEnd;
    if (track.startAfterPieces == spans.size()) start = (bytes + stride - 1) / stride;
  }
  if (track.startBlocks) start = *track.startBlocks;
  // A part block at the end is filled with zeros on the disc.
  const std::int64_t blocks = (bytes + stride - 1) / stride;
  if (blocks == 0) Fail(track.line, "track %lld holds no block", track.number);
  const std::vector<std::int64_t> marks = MarksOf(track, start, blocks);
  // Index 0 is the mark at the track's start when index 1 lies after it.
  const int firstIndex = marks.front() < start ? 0 : 1;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::int64_t end = i + 1 < marks.size() ? marks[i + 1] * stride : bytes;
    MakeRow(track, firstIndex + static_cast<int>(i), spans, marks[i] * stride, std::min(end, bytes));
  }
  trackSector_ += blocks;
}

// The bytes of the stretch [from, to) of the track: zeros before or after
// them give none, and the rest must be one range of one file. Only whole
// blocks make the row; a stretch without one gives no row.
void TocLayout::MakeRow(const TocTrack& track, int index, const std::vector<Span>& spans, std::int64_t from,
                        std::int64_t to) const {
  const std::int64_t stride = track.Stride();
  RowBytes row;
  bool zerosAfterBytes = false;
  for (const Span& span : spans) {
    const std::int64_t low = std::max(from, span.trackStart), high = std::min(to, span.trackEnd);
    if (low >= high) continue;
    if (span.file == NoFile) {
      zerosAfterBytes = row.file != NoFile;
      continue;
    }
    const std::int64_t fileStart = span.fileOffset + (low - span.trackStart);
    if (row.file == NoFile) {
      row = {span.file, fileStart, fileStart, trackSector_ + low / stride};
    } else if (zerosAfterBytes || span.file != row.file || fileStart != row.end) {
      Fail(span.line, "the piece does not continue the bytes before it in track %lld's row at sector %lld, in the same file: a row is one byte range of one file",
           track.number, row.sector);
    }
    row.end = fileStart + (high - low);
  }
  const std::int64_t whole = (row.end - row.start) / stride * stride;
  if (row.file == NoFile || whole == 0) return;
  AppendImageRow(refuse_, track.number, index, row.sector, {track.sectorSize, track.subchannelSize}, row.start,
                 row.start + whole);
  TrackTable[RunSettings.TrackCount].File = row.file;
}

std::string ReadTocText(const LayoutRefusal& refuse) {
  if (!CueStream.OpenForReading(RunSettings.InputName)) refuse("the file could not be opened");
  const std::uint64_t size = CueStream.SeekToEnd();
  if (size > MaxTocFileSize) refuse("%llu bytes, more than the %llu of a TOC file", static_cast<unsigned long long>(size),
                                    static_cast<unsigned long long>(MaxTocFileSize));
  std::string text(static_cast<std::size_t>(size), '\0');
  CueStream.Seek(0);
  text.resize(CueStream.Read(text.data(), text.size()));
  CueStream.Close();
  return text;
}

}  // namespace

bool BeginsLikeTocFile(ByteStream& stream) {
  std::string head(SniffSize, '\0');
  stream.Seek(0);
  head.resize(stream.Read(head.data(), head.size()));
  return ReadsAsTocText(head);
}

void ReadTocImage() {
  const LayoutRefusal refuse("TOC file", RunSettings.InputName);
  const std::vector<TocTrack> tracks = ParseTocText(ReadTocText(refuse), refuse);
  TocLayout layout(refuse);
  for (const TocTrack& track : tracks) layout.LayOut(track);
  FinishImageRows(refuse, tracks.size() == 1 && !tracks.front().mode1);
}
