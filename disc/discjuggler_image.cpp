/*
 * Turns the descriptor near the end of a DiscJuggler image into rows of TrackTable and an entry of
 * DiscFiles. The last two words of the file give the version and the descriptor's place; a
 * DescriptorReader then walks the descriptor once, front to back, and MakeRows lays the tracks out
 * in the file and on the disc. The walk never goes back, so ReadSessions, ReadDiscEntry and
 * CheckEnd must run in that order, and one field taken with a wrong width shifts every field after
 * it. The code after each refusal relies on the refusal not returning.
 */
#include "disc/discjuggler_image.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/byte_stream.h"
#include "base/run_settings.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"

namespace {

using ByteSpan = std::span<const std::uint8_t>;
using ull = unsigned long long;
using ll = long long;

constexpr std::uint32_t Version2 = 0x80000004;
constexpr std::uint32_t Version3 = 0x80000005;
constexpr std::uint32_t Version35 = 0x80000006;  // 3.5 and later: the place is counted from the end
constexpr std::uint64_t TrailerSize = 8;
// A CD's descriptor takes a few KiB; the bound keeps a hostile file from
// costing memory.
constexpr std::uint64_t MaxDescriptorSize = 1 << 20;
// Bounds the sessions too, since each session must hold at least one track; this also keeps a
// session number within its 16 bits.
constexpr std::uint64_t MaxTracks = 99;
constexpr std::uint64_t MaxIndexes = 100;
constexpr std::uint64_t MaxCdTextBlocks = 8;
constexpr int CdTextFields = 18;
constexpr std::uint32_t LongCapacity = 0x80000000;   // DiscJuggler 4 and later: two more words follow
constexpr std::uint32_t AudioSettings = 0xFFFFFFFF;  // 78 bytes of audio settings follow
constexpr std::array<std::uint8_t, 10> StartMarkHalf{0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr std::uint64_t AudioTrack = 0, Mode1Track = 1, Mode2Track = 2;

// Bytes per sector for each read mode: user data, Mode 2 without sync and
// header, raw, raw with 16 bytes of Q subchannel, raw with 96 of P-W.
constexpr std::array<RowFormat, 5> ReadModes{
    RowFormat{2048, 0}, RowFormat{2336, 0}, RowFormat{2352, 0}, RowFormat{2352, 16}, RowFormat{2352, 96}};

// Audio is stored raw; a Mode 1 sector has no subheader to begin 2336 bytes with.
bool ReadModeFits(std::uint64_t mode, std::uint64_t readMode) {
  if (mode == AudioTrack) return readMode >= 2;
  if (mode == Mode1Track) return readMode != 1;
  // Any mode other than audio and Mode 1 counts as Mode 2 here, so ReadTrack must refuse unknown
  // modes before it asks.
  return true;
}

struct Trailer {
  std::uint32_t version = 0;
  std::uint64_t value = 0;  // the descriptor's offset (2.0, 3.0) or its length with the trailer (3.5+)
};

std::optional<Trailer> ReadTrailer(ByteStream& stream) {
  const std::uint64_t size = stream.SeekToEnd();
  // Tested before the subtraction below, which would wrap around for a file of fewer than 8 bytes.
  if (size < TrailerSize) return std::nullopt;
  const std::vector<std::uint8_t> tail = ReadRegion(stream, size - TrailerSize, TrailerSize);
  if (tail.size() != TrailerSize) return std::nullopt;
  const auto version = static_cast<std::uint32_t>(LittleEndian(tail, 0, 4));
  if (version != Version2 && version != Version3 && version != Version35) return std::nullopt;
  return Trailer{version, LittleEndian(tail, 4, 4)};
}

struct CdiTrack {
  int number = 0;  // on the disc, from 1
  std::int16_t session = 1;
  std::uint64_t mode = 0;  // 0 audio, 1, 2
  RowFormat format;
  std::int64_t start = 0;  // index 1 on the disc
  // The pregap is the length of index 0, so index 0 lies at start - pregap and the body has total
  // - pregap sectors.
  std::uint64_t pregap = 0, total = 0;  // sectors; total holds the pregap
  std::vector<IndexPoint> entries;      // index 2 on, each with sectors of its own
};

// Reads the descriptor front to back; every read is bounded by its end.
class DescriptorReader {
 public:
  // Keeps a reference to the refusal and a view of the bytes, not copies: both must outlive the
  // reader.
  DescriptorReader(const LayoutRefusal& refuse, ByteSpan bytes, std::uint32_t version)
      : refuse_(refuse), bytes_(bytes), laterVersion_(version != Version2) {}

  std::vector<CdiTrack> ReadSessions();
  void ReadDiscEntry();
  void CheckEnd() const;

 private:
  std::uint64_t Number(std::size_t width, const char* what);
  ByteSpan Take(std::uint64_t size, const char* what);
  void ReadLeadingBlock(const char* what);
  CdiTrack ReadTrack(std::int16_t session, int number);
  void SkipCdText(const char* what);

  const LayoutRefusal& refuse_;
  ByteSpan bytes_;
  bool laterVersion_;  // 3.0 and later
  // Never passes bytes_.size(), because Take alone moves it, and only after its check.
  std::size_t position_ = 0;
};

ByteSpan DescriptorReader::Take(std::uint64_t size, const char* what) {
  // Compares with what is left instead of adding to position_, so a huge size cannot wrap. With
  // 100 bytes and position 96, a size of 4 passes and a size of 5 is refused. A size of 0 is valid
  // and gives an empty part.
  if (size > bytes_.size() - position_)
    refuse_("the %s at offset %zu of the descriptor runs past its end, %zu bytes", what, position_, bytes_.size());
  const ByteSpan part = bytes_.subspan(position_, static_cast<std::size_t>(size));
  position_ += static_cast<std::size_t>(size);
  return part;
}

std::uint64_t DescriptorReader::Number(std::size_t width, const char* what) { return LittleEndian(Take(width, what), 0, width); }

std::vector<CdiTrack> DescriptorReader::ReadSessions() {
  const std::uint64_t sessions = Number(2, "session count");
  if (sessions < 1 || sessions > MaxTracks) refuse_("%llu sessions; a disc holds 1 to 99", static_cast<ull>(sessions));
  std::vector<CdiTrack> tracks;
  for (std::uint64_t s = 0; s < sessions; ++s) {
    const std::uint64_t count = Number(2, "track count");
    // Counts the tracks of earlier sessions as well: after 98 tracks, a session of 2 makes 100 and
    // is refused. Track numbers run on in the same way, so after a session of 3 tracks the next
    // one begins with track 4.
    if (count < 1 || tracks.size() + count > MaxTracks)
      refuse_("session %llu holds %llu tracks; a disc holds 1 to 99", static_cast<ull>(s + 1), static_cast<ull>(count));
    for (std::uint64_t t = 0; t < count; ++t)
      tracks.push_back(ReadTrack(static_cast<std::int16_t>(s + 1), static_cast<int>(tracks.size()) + 1));
    Take(laterVersion_ ? 13 : 12, "session's closing fields");
  }
  // A zero stands where the track count of another session would be; it also shows that the walk
  // is still in step with the fields.
  if (Number(2, "closing session") != 0) refuse_("the session list does not end in an empty session");
  return tracks;
}

// The fields a track entry and the disc entry both begin with, up to the capacity.
void DescriptorReader::ReadLeadingBlock(const char* what) {
  if (Number(4, what) != 0) Take(8, what);
  const ByteSpan mark = Take(2 * StartMarkHalf.size(), what);
  // Take has already moved past the mark, so the message subtracts its size to name the offset
  // where it begins.
  if (!std::equal(StartMarkHalf.begin(), StartMarkHalf.end(), mark.begin()) ||
      !std::equal(StartMarkHalf.begin(), StartMarkHalf.end(), mark.begin() + StartMarkHalf.size()))
    refuse_("the %s at offset %zu of the descriptor lacks its start mark", what, position_ - mark.size());
  Take(4, what);                // settings
  // The inner call runs first: it consumes the length byte, and the outer one then skips that many
  // bytes.
  Take(Number(1, what), what);  // the image's own name when it was made
  Take(11 + 4 + 4, what);
  if (Number(4, what) == LongCapacity) Take(8, what);
}

void DescriptorReader::SkipCdText(const char* what) {
  const std::uint64_t blocks = Number(4, what);
  if (blocks > MaxCdTextBlocks)
    refuse_("a track has %llu CD-TEXT blocks; at most %llu are read", static_cast<ull>(blocks), static_cast<ull>(MaxCdTextBlocks));
  // Each field is a length byte and its text, so even an empty field takes one byte: a block of 18
  // empty fields takes 18.
  for (std::uint64_t b = 0; b < blocks * CdTextFields; ++b) Take(Number(1, what), what);
}

// Takes the whole entry before most of its checks, because they compare early fields, such as the
// index lengths, with late ones, such as the total and the read mode.
CdiTrack DescriptorReader::ReadTrack(std::int16_t session, int number) {
  const char* entry = "track entry";
  ReadLeadingBlock(entry);
  CdiTrack track;
  track.number = number;
  track.session = session;
  const std::uint64_t indexes = Number(2, entry);
  // Index 0 and index 1 must both be listed, even when the pregap is empty and index 0 has length
  // 0.
  if (indexes < 2 || indexes > MaxIndexes)
    refuse_("track %d has %llu indexes, not 2 to %llu", number, static_cast<ull>(indexes), static_cast<ull>(MaxIndexes));
  std::uint64_t indexSum = 0;
  std::vector<std::pair<int, std::uint64_t>> entryOffsets;  // index 2 on: its number, its sectors after index 1
  // indexSum is the place of index i, counted from index 0. Lengths of 150, 1000 and 500 give a
  // pregap of 150; at index 2 the sum is 1150, so it lies 1000 sectors after index 1. The sum ends
  // at 1650, which must equal the track's total.
  for (std::uint64_t i = 0; i < indexes; ++i) {
    const std::uint64_t length = Number(4, entry);
    if (i == 0) track.pregap = length;
    // An index without sectors, or right at index 1, adds no row.
    if (i >= 2 && length > 0 && indexSum > track.pregap) entryOffsets.emplace_back(static_cast<int>(i), indexSum - track.pregap);
    indexSum += length;
  }
  SkipCdText(entry);
  Take(2, entry);
  const std::uint64_t mode = Number(4, entry);
  Take(4, entry);
  const std::uint64_t sessionField = Number(4, entry);
  Take(4, entry);  // the track's number in its session
  track.start = static_cast<std::int64_t>(Number(4, entry));
  track.total = Number(4, entry);
  Take(16, entry);
  const std::uint64_t readMode = Number(4, entry);
  Take(4 + 1 + 4 + 20, entry);  // control, a zero, the length again, ISRC
  if (laterVersion_) {
    Take(5, entry);
    if (Number(4, entry) == AudioSettings) Take(78, entry);
  }
  // The field counts sessions from 0, while `session` counts from 1.
  if (sessionField + 1 != static_cast<std::uint64_t>(session))
    refuse_("track %d lies in session %d but gives session %llu", number, session, static_cast<ull>(sessionField + 1));
  if (mode > Mode2Track) refuse_("track %d has the unknown track mode %llu", number, static_cast<ull>(mode));
  if (readMode >= ReadModes.size()) refuse_("track %d has the unknown read mode %llu", number, static_cast<ull>(readMode));
  if (!ReadModeFits(mode, readMode)) refuse_("track %d has the track mode %llu with the read mode %llu", number, static_cast<ull>(mode), static_cast<ull>(readMode));
  // MakeRows places the track's end by the total and its indexes by their lengths, so the two must
  // agree.
  if (indexSum != track.total)
    refuse_("track %d has %llu sectors, but its indexes hold %llu", number, static_cast<ull>(track.total),
            static_cast<ull>(indexSum));
  if (track.total <= track.pregap) refuse_("track %d holds no sector after its pregap", number);
  // Waits until here because the offsets were gathered before the track's start was read.
  for (const auto& [index, offset] : entryOffsets)
    track.entries.push_back({index, track.start + static_cast<std::int64_t>(offset)});
  track.mode = mode;
  // The range check on readMode above keeps this lookup inside the table. The entry is copied, so
  // setting the session leaves the table as it is.
  track.format = ReadModes[static_cast<std::size_t>(readMode)];
  track.format.session = session;
  return track;
}

// Keeps nothing: the fields are taken only so that CheckEnd can tell whether the descriptor has
// the expected shape to its last byte.
void DescriptorReader::ReadDiscEntry() {
  const char* entry = "disc entry";
  if (laterVersion_) ReadLeadingBlock(entry);
  Take(4, entry);                 // the disc's length
  Take(Number(1, entry), entry);  // its volume name
  Take((laterVersion_ ? 1 : 0) + 4 + 4 + 13 + 4, entry);
  Take(Number(4, entry), entry);  // raw CD-TEXT packs
  Take(8, entry);
}

void DescriptorReader::CheckEnd() const {
  // Take refuses to go past the end, so a difference here means bytes left over.
  if (position_ != bytes_.size())
    refuse_("the descriptor ends at offset %zu of its %zu bytes, not at the version word", position_, bytes_.size());
}

// The tracks lie from the file's start in descriptor order, each pregap
// and body, up to the descriptor; on the disc each after the one before.
void MakeRows(const std::vector<CdiTrack>& tracks, std::uint64_t dataEnd, const LayoutRefusal& refuse) {
  // base counts bytes in the file and previousEnd sectors on the disc. The file has no gaps
  // between tracks, but the disc may have them, so the two advance separately.
  std::uint64_t base = 0;
  std::int64_t previousEnd = LeadInSector;
  for (const CdiTrack& track : tracks) {
    const auto stride = static_cast<std::uint64_t>(track.format.Stride());
    const std::uint64_t end = base + track.total * stride;
    if (end > dataEnd)
      refuse("track %d ends at byte %llu, past the start of the descriptor at %llu", track.number, static_cast<ull>(end),
             static_cast<ull>(dataEnd));
    // Signed, as a pregap may reach below sector 0: a start of 0, a pregap of 150 and a total of
    // 1650 give index 0 at -150 and an end at 1500. In 2352-byte sectors the body then begins
    // 352800 bytes after base.
    const std::int64_t index0 = track.start - static_cast<std::int64_t>(track.pregap);
    if (index0 < previousEnd)
      refuse("track %d begins at sector %lld with its pregap, before the track before it ends at sector %lld",
             track.number, static_cast<ll>(index0), static_cast<ll>(previousEnd));
    previousEnd = index0 + static_cast<std::int64_t>(track.total);
    if (previousEnd > LastDiscSector + 1) refuse("track %d ends past the disc's last sector (99:59:74)", track.number);
    // The last argument is true for the first track only. It compares addresses, so the loop must
    // take each track by reference.
    AppendTrackRows(refuse,
                    {static_cast<int>(track.number), index0, track.start, static_cast<std::int64_t>(base),
                     static_cast<std::int64_t>(base + track.pregap * stride), static_cast<std::int64_t>(end), track.format,
                     track.entries},
                    &track == &tracks.front());
    base = end;
  }
  // ReadSessions refuses an empty disc, so there is always a first track to look at.
  FinishImageRows(refuse, tracks.size() == 1 && tracks.front().mode != Mode1Track);
}

}  // namespace

// Judges by the version word alone; a file that has one but no sound descriptor is refused later
// by ReadDiscJugglerImage, not tried as another format.
bool EndsInDiscJugglerTrailer(ByteStream& stream) { return ReadTrailer(stream).has_value(); }

// Needs InputStream open on the image, as ReadDisc leaves it.
void ReadDiscJugglerImage() {
  const LayoutRefusal refuse("DiscJuggler image", RunSettings.InputName);
  const std::optional<Trailer> trailer = ReadTrailer(InputStream);
  if (!trailer) refuse("no DiscJuggler version word at the end of the file");
  const std::uint64_t trailerStart = InputStream.SeekToEnd() - TrailerSize;
  // For version 3.5 the value counts back from the end of the file: in a file of 10000 bytes, a
  // value of 600 puts the descriptor at 9400, with 592 bytes before the trailer at 9992. The
  // minimum turns a value larger than the file into place 0, which is refused below, instead of
  // letting the subtraction wrap.
  const std::uint64_t place = trailer->version == Version35 ? trailerStart + TrailerSize - std::min(trailer->value, trailerStart + TrailerSize)
                                                            : trailer->value;
  if (place == 0 || place >= trailerStart)
    refuse("the descriptor's place, %llu, leaves no room for sector data before it and the descriptor before the version "
           "word at %llu",
           static_cast<ull>(place), static_cast<ull>(trailerStart));
  // Tested before the read, so that the size of the buffer is bounded; the check above has made
  // the difference positive.
  if (trailerStart - place > MaxDescriptorSize)
    refuse("the descriptor of %llu bytes is longer than the %llu a descriptor takes", static_cast<ull>(trailerStart - place),
           static_cast<ull>(MaxDescriptorSize));
  const std::vector<std::uint8_t> bytes = ReadRegion(InputStream, place, static_cast<std::size_t>(trailerStart - place));
  if (bytes.size() != trailerStart - place) refuse("the descriptor could not be read whole");
  DescriptorReader reader(refuse, bytes, trailer->version);
  const std::vector<CdiTrack> tracks = reader.ReadSessions();
  reader.ReadDiscEntry();
  reader.CheckEnd();
  // The sector data must end where the descriptor begins, so its place is the limit for the
  // tracks.
  MakeRows(tracks, place, refuse);
  DiscFiles.push_back({RunSettings.InputName, InputStream.Name(), place});
}
