#include "disc/alcohol_image.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/byte_stream.h"
#include "base/console.h"
#include "base/name_rules.h"
#include "base/run_settings.h"
#include "disc/model/image_layout.h"
#include "disc/cue/encoding.h"
#include "disc/model/track_table.h"

namespace {

using ByteSpan = std::span<const std::uint8_t>;
using ull = unsigned long long;
using ll = long long;

constexpr char Signature[] = "MEDIA DESCRIPTOR";
constexpr std::size_t SignatureSize = sizeof Signature - 1;
// A CD's descriptor is one or two KiB; the bound keeps a hostile file from
// costing memory.
constexpr std::size_t MaxDescriptorSize = 1 << 20;
constexpr std::uint64_t HeaderSize = 88, SessionSize = 24, EntrySize = 80, ExtraSize = 8, FileRecordSize = 16;
constexpr std::uint64_t MaxSessions = 99;
constexpr std::uint32_t NoEncryptionHeader = 0xFFFFFFFF;  // marks a one-file MDX image
constexpr std::uint8_t FullSubchannel = 0x08;             // 96 bytes of P-W behind each sector
constexpr std::uint64_t SubchannelStride = 2448;
// The low bits of a track entry's mode byte: its sector type, 2 for Mode 1.
constexpr std::uint8_t SectorTypeBits = 0x07, Mode1SectorType = 2;
// Counted without the terminator: a name of 1024 bytes or UTF-16 units is still taken, one of 1025
// is refused.
constexpr std::size_t MaxNameLength = 1024;

struct AlcoholTrack {
  int point = 0;
  std::int16_t session = 1;
  std::uint64_t stride = 0;  // bytes per sector in the data file
  bool mode1 = false;
  std::int64_t start = 0;    // index 1 on the disc
  std::uint64_t offset = 0;  // of the index-1 sector in the data file
  std::uint64_t pregap = 0, length = 0;
  std::uint64_t fileRecord = 0;
  bool pregapStored = false;
  // One byte past the track. A large stored offset could make the sum wrap, so it is used only
  // after PlaceInDataFile has ruled that out.
  std::uint64_t End() const { return offset + length * stride; }
};

// Lowered or raised ASCII letters, for the second try at a name.
std::string InCase(std::string text, bool upper) {
  for (char& c : text) c = upper ? UpperAscii(c) : LowerAscii(c);
  return text;
}

class Descriptor {
 public:
  Descriptor(const LayoutRefusal& refuse, std::vector<std::uint8_t> bytes) : refuse_(refuse), bytes_(std::move(bytes)) {}

  void CheckVersion() const;
  std::vector<AlcoholTrack> ReadTracks() const;
  std::string DataFileName(std::uint64_t recordOffset) const;

 private:
  // `size` bytes at `offset`, which must lie wholly inside the descriptor.
  ByteSpan At(std::uint64_t offset, std::uint64_t size, const char* what) const;
  AlcoholTrack ReadTrack(ByteSpan entry, std::int16_t session) const;
  void CheckPlace(const std::vector<AlcoholTrack>& tracks, std::int64_t sessionStart, std::int64_t sessionEnd) const;
  std::string NarrowName(std::uint64_t offset) const;
  std::string WideName(std::uint64_t offset) const;

  // Held by reference, so the LayoutRefusal must outlive this object; ReadAlcoholImage declares it
  // first.
  const LayoutRefusal& refuse_;
  std::vector<std::uint8_t> bytes_;
};

ByteSpan Descriptor::At(std::uint64_t offset, std::uint64_t size, const char* what) const {
  // Two comparisons take the place of offset + size, which could wrap. In a descriptor of 100
  // bytes, 8 bytes at offset 96 are refused because only 4 are left.
  if (offset > bytes_.size() || size > bytes_.size() - offset)
    refuse_("the %s at offset %llu runs past the end of the descriptor, %zu bytes", what, static_cast<ull>(offset),
            bytes_.size());
  // The span points into bytes_ and is good only as long as this object keeps them unchanged.
  return ByteSpan(bytes_).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

// DAEMON Tools writes version 2 descriptors and MDX images, whose
// descriptors are encrypted and compressed: told apart, and refused.
void Descriptor::CheckVersion() const {
  // These 0x30 bytes reach just to the end of the last field read here, 4 bytes at 0x2C, so a
  // version 2 file too short for the 88-byte header of ReadTracks is still told apart.
  const ByteSpan header = At(0, 0x30, "header");
  const int major = header[0x10], minor = header[0x11];
  const char* advice = "save the image as MDS version 1 or as CUE/BIN";
  // This test comes first because an MDX image also meets the plain major >= 2 test below it.
  if (major >= 2 && LittleEndian(header, 0x2C, 4) == NoEncryptionHeader)
    refuse_("a DAEMON Tools MDX image, whose descriptor is encrypted and compressed, is not read; %s", advice);
  if (major >= 2)
    refuse_("a DAEMON Tools MDS version %d.%d descriptor, encrypted and compressed, is not read; %s", major, minor,
            advice);
  if (major != 1) refuse_("the descriptor version %d.%d is not read", major, minor);
}

std::vector<AlcoholTrack> Descriptor::ReadTracks() const {
  const ByteSpan header = At(0, HeaderSize, "header");
  const std::uint64_t medium = LittleEndian(header, 0x12, 2);
  if (medium == 0x10 || medium == 0x12) refuse_("a DVD image (medium type 0x%02llx); only CD images are read", static_cast<ull>(medium));
  if (medium > 2) refuse_("the unknown medium type 0x%llx", static_cast<ull>(medium));
  const std::uint64_t sessions = LittleEndian(header, 0x14, 2);
  if (sessions < 1 || sessions > MaxSessions) refuse_("%llu sessions; a disc holds 1 to 99", static_cast<ull>(sessions));
  // A 32-bit value held in 64 bits, so adding the record offsets below cannot wrap, and At sees
  // the true position.
  const std::uint64_t table = LittleEndian(header, 0x50, 4);
  std::vector<AlcoholTrack> tracks;
  std::int64_t previousEnd = LeadInSector;
  for (std::uint64_t s = 0; s < sessions; ++s) {
    const ByteSpan record = At(table + s * SessionSize, SessionSize, "session record");
    // Both bounds are signed, since a session may begin before sector 0: the stored 0xFFFFFF6A
    // becomes -150.
    const std::int64_t start = static_cast<std::int32_t>(LittleEndian(record, 0, 4));
    const std::int64_t end = static_cast<std::int32_t>(LittleEndian(record, 4, 4));
    // The end is exclusive, so it may equal LastDiscSector + 1, and a session may start exactly
    // where the one before it ended.
    if (start < previousEnd || end <= start || end > LastDiscSector + 1)
      refuse_("session %llu runs from sector %lld to %lld, not after sector %lld and inside the disc",
              static_cast<ull>(s + 1), static_cast<ll>(start), static_cast<ll>(end), static_cast<ll>(previousEnd));
    const std::uint64_t entries = record[0x0A];
    const std::uint64_t entryTable = LittleEndian(record, 0x14, 4);
    const std::size_t before = tracks.size();
    for (std::uint64_t e = 0; e < entries; ++e) {
      const ByteSpan entry = At(entryTable + e * EntrySize, EntrySize, "track entry");
      if (entry[4] < 1 || entry[4] > 99) continue;  // the lead-in's entries (A0, A1, A2, B0, C0 ...)
      // The list runs on over all sessions, so track numbers must rise across the whole disc: 3
      // then 5 passes, 3 then 3 is refused even in a new session.
      if (!tracks.empty() && entry[4] <= tracks.back().point)
        refuse_("track %d follows track %d", entry[4], tracks.back().point);
      tracks.push_back(ReadTrack(entry, static_cast<std::int16_t>(s + 1)));
      // Must follow the push, because CheckPlace takes the last element as the new track and the
      // one before it as its neighbour.
      CheckPlace(tracks, start, end);
    }
    // As there is at least one session, this also makes the returned list non-empty, which
    // tracks.front() in ReadAlcoholImage needs.
    if (tracks.size() == before) refuse_("session %llu holds no track", static_cast<ull>(s + 1));
    previousEnd = end;
  }
  return tracks;
}

AlcoholTrack Descriptor::ReadTrack(ByteSpan entry, std::int16_t session) const {
  AlcoholTrack track;
  track.point = entry[4];
  track.session = session;
  track.stride = LittleEndian(entry, 0x10, 2);
  track.mode1 = (entry[0] & SectorTypeBits) == Mode1SectorType;
  if (track.stride != 2048 && track.stride != 2336 && track.stride != 2352 && track.stride != SubchannelStride)
    refuse_("track %d has %llu-byte sectors; 2048, 2336, 2352 and 2448 are read", track.point,
            static_cast<ull>(track.stride));
  const std::uint8_t subchannel = entry[1];
  if (subchannel != 0 && subchannel != FullSubchannel)
    refuse_("track %d has the unknown subchannel mode 0x%02x", track.point, subchannel);
  if (subchannel == FullSubchannel && track.stride != SubchannelStride)
    refuse_("track %d stores subchannel data behind %llu-byte sectors, not 2448", track.point,
            static_cast<ull>(track.stride));
  track.start = static_cast<std::int64_t>(LittleEndian(entry, 0x24, 4));
  track.offset = LittleEndian(entry, 0x28, 8);
  const std::uint64_t files = LittleEndian(entry, 0x30, 4);
  if (files != 1) refuse_("track %d lies in %llu data files; one is read", track.point, static_cast<ull>(files));
  track.fileRecord = LittleEndian(entry, 0x34, 4);
  const ByteSpan extra = At(LittleEndian(entry, 0x0C, 4), ExtraSize, "extra record");
  track.pregap = LittleEndian(extra, 0, 4);
  track.length = LittleEndian(extra, 4, 4);
  if (track.length == 0) refuse_("track %d holds no sector", track.point);
  return track;
}

// Within its session, and after the track before it, pregap included.
void Descriptor::CheckPlace(const std::vector<AlcoholTrack>& tracks, std::int64_t sessionStart,
                            std::int64_t sessionEnd) const {
  const AlcoholTrack& track = tracks.back();
  // Signed arithmetic lets index 0 fall below zero: a start of 0 with a pregap of 150 gives -150,
  // which is fine if the session starts there.
  const std::int64_t index0 = track.start - static_cast<std::int64_t>(track.pregap);
  const std::int64_t end = track.start + static_cast<std::int64_t>(track.length);
  if (index0 < sessionStart || end > sessionEnd)
    refuse_("track %d, sectors %lld to %lld with its pregap, lies outside session %d, sectors %lld to %lld", track.point,
            static_cast<ll>(index0), static_cast<ll>(end), track.session, static_cast<ll>(sessionStart),
            static_cast<ll>(sessionEnd));
  if (tracks.size() < 2) return;
  const AlcoholTrack& before = tracks[tracks.size() - 2];
  const std::int64_t beforeEnd = before.start + static_cast<std::int64_t>(before.length);
  // Touching is allowed. A track at 10000 with a pregap of 150 begins at 9850, so the one before
  // may end at 9850 but not at 9851. Comparing neighbours is enough, as each track was checked
  // when it was added.
  if (index0 < beforeEnd)
    refuse_("track %d begins at sector %lld with its pregap, before track %d ends at sector %lld", track.point,
            static_cast<ll>(index0), before.point, static_cast<ll>(beforeEnd));
}

std::string Descriptor::DataFileName(std::uint64_t recordOffset) const {
  const ByteSpan record = At(recordOffset, FileRecordSize, "file record");
  const std::uint64_t nameOffset = LittleEndian(record, 0, 4);
  const std::uint64_t wide = LittleEndian(record, 4, 4);
  if (wide > 1) refuse_("the file record gives the name's width as %llu, not 0 or 1", static_cast<ull>(wide));
  const std::string name = wide ? WideName(nameOffset) : NarrowName(nameOffset);
  if (name.empty()) refuse_("the data file's name is empty");
  return name;
}

std::string Descriptor::NarrowName(std::uint64_t offset) const {
  std::string name;
  // An offset outside the descriptor skips the loop and ends in the refusal below, so it needs no
  // test of its own.
  for (std::uint64_t at = offset; at < bytes_.size() && name.size() <= MaxNameLength; ++at) {
    if (bytes_[at] == 0) return name;
    name += static_cast<char>(bytes_[at]);
  }
  refuse_("the data file's name at offset %llu does not end within %zu characters inside the descriptor",
          static_cast<ull>(offset), MaxNameLength);
}

std::string Descriptor::WideName(std::uint64_t offset) const {
  // Steps by whole units and needs both bytes of each inside the descriptor. For "a.mdf" the NUL
  // unit is found 10 bytes after the offset, and those 10 bytes are decoded.
  for (std::uint64_t at = offset; at + 1 < bytes_.size() && (at - offset) / 2 <= MaxNameLength; at += 2) {
    if (LittleEndian(bytes_, static_cast<std::size_t>(at), 2) != 0) continue;
    // The name ends at its NUL unit, so an unpaired surrogate is all that
    // decoding it can find wrong.
    std::string problem;
    const std::optional<std::string> name = DecodeUtf16(
        std::span(bytes_).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(at - offset)), false,
        problem);
    if (!name) refuse_("the data file's name holds a UTF-16 surrogate without its pair");
    return *name;
  }
  refuse_("the data file's name at offset %llu does not end within %zu characters inside the descriptor",
          static_cast<ull>(offset), MaxNameLength);
}

// In the data file the tracks follow one another; a pregap is stored just
// before its track's index 1 or not at all.
void PlaceInDataFile(std::vector<AlcoholTrack>& tracks, const LayoutRefusal& refuse) {
  // Starting from 0 holds the first track to the same rule: it lies at byte 0 or right behind its
  // own stored pregap.
  std::uint64_t previousEnd = 0;
  for (AlcoholTrack& track : tracks) {
    if (track.offset < previousEnd)
      refuse("track %d starts at byte %llu of the data file, inside the track before it, which ends at %llu",
             track.point, static_cast<ull>(track.offset), static_cast<ull>(previousEnd));
    // Checked by subtraction before End() is first called. The product fits easily, since length
    // has 32 bits and the stride is at most 2448.
    if (track.offset > UINT64_MAX - track.length * track.stride)
      refuse("track %d ends past any file's end", track.point);
    // Cannot go below zero after the first check. With a pregap of 150 sectors of 2352 bytes, the
    // gap must be 0 or 352800; with no pregap, only 0 passes.
    const std::uint64_t gap = track.offset - previousEnd;
    if (gap != 0 && gap != track.pregap * track.stride)
      refuse("track %d has %llu bytes before it in the data file, neither none nor its pregap of %llu sectors",
             track.point, static_cast<ull>(gap), static_cast<ull>(track.pregap));
    track.pregapStored = gap != 0;
    previousEnd = track.End();
  }
}

// The data file: "*.ext" names the descriptor's own name with that
// extension; any other name is looked for beside the descriptor, as written,
// then in lower and in upper case.
void OpenDataFile(const std::string& name) {
  bool opened = false;
  std::string tried;
  if (name.size() > 1 && name[0] == '*' && name[1] == '.') {
    const std::string extension = name.substr(1);
    const ImageName descriptor = ImageNameOf(RunSettings.InputName);
    // For "*.mdf" the extension is ".mdf", dot included, and is passed in lower and in upper case.
    opened = OpenBeside(InputStream, descriptor, InCase(extension, false).c_str(), InCase(extension, true).c_str());
    tried = descriptor.base + extension;
  } else {
    std::size_t end = 0;
    // Folders in the stored name are dropped and only its last component is joined to the
    // descriptor's directory.
    const std::string directory = RunSettings.InputName.substr(0, LastComponentStart(RunSettings.InputName, &end));
    const std::size_t nameStart = LastComponentStart(name, &end);
    const std::string component = name.substr(nameStart, end - nameStart);
    tried = directory + component;
    // Once a candidate opens, the || skips the rest, so InputStream stays on the first match: for
    // "Game.Mdf" the order is "Game.Mdf", "game.mdf", "GAME.MDF".
    for (const std::string& candidate : {component, InCase(component, false), InCase(component, true)})
      opened = opened || OpenImageFile(InputStream, directory + candidate);
  }
  if (!opened)
    Fatal("%s could not be opened or accessed.\nAn Alcohol image is read from the data file its .mds file names.\n\n",
          tried.c_str());
}

void CheckInsideDataFile(const std::vector<AlcoholTrack>& tracks, std::uint64_t size, const LayoutRefusal& refuse) {
  // Ending exactly at the file's end is accepted. This waits until the data file is open, as its
  // size is unknown before.
  for (const AlcoholTrack& track : tracks)
    if (track.End() > size)
      refuse("track %d ends at byte %llu, past the end of %s, %llu bytes", track.point, static_cast<ull>(track.End()),
             InputStream.Name().c_str(), static_cast<ull>(size));
}

void MakeRows(const std::vector<AlcoholTrack>& tracks, const LayoutRefusal& refuse) {
  for (const AlcoholTrack& track : tracks) {
    const RowFormat format = FormatOfStride(static_cast<std::int64_t>(track.stride), track.session);
    const auto offset1 = static_cast<std::int64_t>(track.offset);
    const std::int64_t offset0 = track.pregapStored ? offset1 - static_cast<std::int64_t>(track.pregap * track.stride) : offset1;
    AppendTrackRows(refuse,
                    {static_cast<int>(track.point), track.start - static_cast<std::int64_t>(track.pregap), track.start, offset0, offset1,
                     static_cast<std::int64_t>(track.End()), format, {}},
                    &track == &tracks.front());
  }
  FinishImageRows(refuse, tracks.size() == 1 && !tracks.front().mode1);
}

}  // namespace

bool BeginsWithMediaDescriptor(ByteStream& stream) {
  const std::vector<std::uint8_t> start = ReadRegion(stream, 0, SignatureSize);
  // The size is compared first, so memcmp is not run over fewer than 16 bytes when the stream is
  // shorter.
  return start.size() == SignatureSize && std::memcmp(start.data(), Signature, SignatureSize) == 0;
}

void ReadAlcoholImage() {
  const LayoutRefusal refuse("Alcohol image", RunSettings.InputName);
  const std::uint64_t size = InputStream.SeekToEnd();
  // Reads at most the bound, even from a larger file, so that CheckVersion can look at the header
  // before the size is judged.
  Descriptor descriptor(refuse, ReadRegion(InputStream, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, MaxDescriptorSize))));
  descriptor.CheckVersion();
  // Comes after CheckVersion, so a large version 2 file is refused for its version, with the
  // advice, and not for its length.
  if (size > MaxDescriptorSize)
    refuse("the descriptor of %llu bytes is longer than the %zu a descriptor takes", static_cast<ull>(size),
           MaxDescriptorSize);
  std::vector<AlcoholTrack> tracks = descriptor.ReadTracks();
  PlaceInDataFile(tracks, refuse);
  const std::string name = descriptor.DataFileName(tracks.front().fileRecord);
  // Tracks may point to different file records as long as these give exactly the same name; the
  // name is decoded again only when the record differs.
  for (const AlcoholTrack& track : tracks)
    if (track.fileRecord != tracks.front().fileRecord && descriptor.DataFileName(track.fileRecord) != name)
      refuse("track %d lies in another data file than track %d; one is read", track.point, tracks.front().point);
  OpenDataFile(name);
  const std::uint64_t dataSize = InputStream.SeekToEnd();
  CheckInsideDataFile(tracks, dataSize, refuse);
  MakeRows(tracks, refuse);
  // Keeps the name as the descriptor gives it beside the name that was opened, which can differ in
  // folder or case.
  DiscFiles.push_back({name, InputStream.Name(), dataSize});
}
