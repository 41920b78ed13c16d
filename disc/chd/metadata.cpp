/*
 * Follows the linked list of metadata entries through the file and makes the CD's tracks from the
 * entries found, either one text per track or one binary table. The list is walked to its end
 * before any entry's data is read, so a broken list or another medium is refused first. Both forms
 * pass through SetSizes for the bytes of a frame and PlaceTracks for where each track starts in
 * the CHD. A fault goes to `refuse`, which does not return.
 */
#include "disc/chd/metadata.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "disc/chd/format.h"
#include "disc/model/image_layout.h"

namespace {

using ull = unsigned long long;

// Tag in bytes 0 to 3, data length in 5 to 7, offset of the next entry in 8 to 15; byte 4 is not
// read.
constexpr std::size_t EntryHeaderSize = 16;
// Far more entries than a CD's 99 tracks and a few others; the bound keeps
// a chain of a hostile file from costing time.
constexpr std::size_t MaxEntries = 4096;
// Four times this also bounds the CHCD table, so both kinds of entry have a limit before their
// data is allocated.
constexpr std::uint32_t MaxTextLength = 1024;
constexpr int MaxTracks = 99;
constexpr std::uint32_t SubcodeBytes = 96;

// CHT2 texts carry the pregap and postgap keys, CHTR texts lack them, and CHCD is the binary
// table.
constexpr std::uint32_t TrackText = ChdTag("CHT2"), OldTrackText = ChdTag("CHTR"), TableOfContents = ChdTag("CHCD");

struct TrackType {
  const char* name;
  // Bytes of a frame without its subcode, which SetSizes adds separately.
  std::uint32_t dataSize;
};
// In the order of CHCD's type numbers.
constexpr std::array<TrackType, 8> TrackTypes{{{"MODE1", 2048},
                                               {"MODE1_RAW", 2352},
                                               {"MODE2", 2336},
                                               {"MODE2_FORM1", 2048},
                                               {"MODE2_FORM2", 2324},
                                               {"MODE2_FORM_MIX", 2336},
                                               {"MODE2_RAW", 2352},
                                               {"AUDIO", 2352}}};
// In the order of CHCD's subtype numbers.
constexpr std::array<const char*, 3> Subtypes{"RW", "RW_RAW", "NONE"};

// What a CHD of another medium is, by a tag of its metadata.
const char* OtherMedium(std::uint32_t tag) {
  // A tag not listed here gives null, so unknown entries are passed over rather than refused.
  if (tag == ChdTag("CHGD") || tag == ChdTag("CHGT")) return "a GD-ROM image";
  if (tag == ChdTag("DVD ")) return "a DVD image";
  if (tag == ChdTag("GDDD") || tag == ChdTag("IDNT") || tag == ChdTag("KEY ") || tag == ChdTag("CIS "))
    return "a hard disk image";
  if (tag == ChdTag("AVAV") || tag == ChdTag("AVLD")) return "a laserdisc image";
  return nullptr;
}

struct MetadataEntry {
  std::uint32_t tag = 0;
  std::uint64_t dataOffset = 0;
  std::uint32_t length = 0;
};

// The entries come back in list order, which TextTracks relies on for the track numbers. A `first`
// of 0 gives an empty list.
std::vector<MetadataEntry> WalkMetadata(SystemFile file, std::uint64_t fileSize, std::uint64_t first,
                                        const LayoutRefusal& refuse) {
  std::vector<MetadataEntry> entries;
  std::set<std::uint64_t> seen;
  for (std::uint64_t at = first; at != 0;) {
    // An entry met twice means the chain is a loop that would not reach the 0 that ends it.
    if (!seen.insert(at).second) refuse("the metadata list comes back to its entry at offset %llu", static_cast<ull>(at));
    // Tested before the next entry is read, so 4096 entries pass and a 4097th is refused.
    if (entries.size() == MaxEntries) refuse("the metadata list holds more than %zu entries", MaxEntries);
    std::array<std::uint8_t, EntryHeaderSize> header{};
    // The order matters: the subtraction is valid only once `at` is known to be within the file,
    // and the read is tried only when the whole header fits.
    if (at > fileSize || EntryHeaderSize > fileSize - at || !ReadExactlyAt(file, at, header))
      refuse("the metadata entry at offset %llu runs past the end of the file, %llu bytes", static_cast<ull>(at),
             static_cast<ull>(fileSize));
    MetadataEntry entry{static_cast<std::uint32_t>(BigEndian(header, 0, 4)), at + EntryHeaderSize,
                        static_cast<std::uint32_t>(BigEndian(header, 5, 3))};
    // The header fits, so `dataOffset` is at most the file size and the subtraction cannot wrap.
    if (entry.length > fileSize - entry.dataOffset)
      refuse("the metadata entry at offset %llu holds %u bytes, past the end of the file", static_cast<ull>(at),
             entry.length);
    entries.push_back(entry);
    at = BigEndian(header, 8, 8);
  }
  return entries;
}

std::vector<std::uint8_t> ReadEntryData(SystemFile file, const MetadataEntry& entry, const LayoutRefusal& refuse) {
  std::vector<std::uint8_t> data(entry.length);
  // The message gives the start of the entry, as those of WalkMetadata do, not the start of its
  // data.
  if (!ReadExactlyAt(file, entry.dataOffset, data))
    refuse("the metadata entry at offset %llu could not be read", static_cast<ull>(entry.dataOffset - EntryHeaderSize));
  return data;
}

std::string EntryText(SystemFile file, const MetadataEntry& entry, const LayoutRefusal& refuse) {
  if (entry.length > MaxTextLength)
    refuse("the %s entry holds %u bytes, more than the %u of a track's text", ChdTagText(entry.tag).c_str(),
           entry.length, MaxTextLength);
  const std::vector<std::uint8_t> data = ReadEntryData(file, entry, refuse);
  // The text ends at the first NUL and whatever follows is ignored. An entry of length 0 has no
  // NUL and is refused.
  const auto end = std::find(data.begin(), data.end(), 0);
  if (end == data.end()) refuse("the %s entry's text does not end in a NUL", ChdTagText(entry.tag).c_str());
  return std::string(data.begin(), end);
}

// The pointer is into the constant table, so it stays valid. Whole names are compared: MODE2 does
// not match MODE2_RAW.
const TrackType* FindTrackType(std::string_view name) {
  for (const TrackType& type : TrackTypes)
    if (name == type.name) return &type;
  return nullptr;
}

bool IsSubtype(std::string_view name) {
  // Comparing with a string_view compares the characters, not the pointers in the table.
  return std::find(Subtypes.begin(), Subtypes.end(), name) != Subtypes.end();
}

std::int64_t ParseCount(const std::string& key, const std::string& value, std::int64_t limit,
                        const LayoutRefusal& refuse) {
  // Nine digits at most keep stoll from overflowing, and the digit test rules out signs and
  // spaces. The empty value needs its own test because all_of is true for it. Leading zeros pass:
  // 012 is 12.
  if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    refuse("the track's %s is \"%.20s\", not a count", key.c_str(), value.c_str());
  const std::int64_t count = std::stoll(value);
  // The limit itself is allowed, and so is 0; callers that need at least 1 test for it themselves.
  if (count > limit) refuse("the track's %s is %lld, more than %lld", key.c_str(), static_cast<long long>(count), static_cast<long long>(limit));
  return count;
}

// `Subtype` must be set before this call, as the subcode size follows from it: 0 for NONE, 96 for
// the other two.
void SetSizes(ChdTrack& track, const TrackType& type) {
  track.DataSize = type.dataSize;
  track.SubSize = track.Subtype == "NONE" ? 0 : SubcodeBytes;
}

// Frames padded to a multiple of 4, each track after the one before.
void PlaceTracks(std::vector<ChdTrack>& tracks, const std::vector<std::int64_t>& padding) {
  // `padding` needs one value per track. A track of 10 frames with 2 of padding puts the next at
  // frame 12; the padding moves that start but is not counted in `Frames`.
  std::int64_t next = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    tracks[i].FirstFrame = next;
    next += tracks[i].Frames + padding[i];
  }
}

std::vector<ChdTrack> TextTracks(SystemFile file, const std::vector<MetadataEntry>& entries, std::uint32_t tag,
                                 const LayoutRefusal& refuse) {
  std::vector<ChdTrack> tracks;
  std::vector<std::int64_t> padding;
  for (const MetadataEntry& entry : entries) {
    if (entry.tag != tag) continue;
    // Tested before the entry is parsed, so a 100th track is refused whatever its text says.
    if (tracks.size() == MaxTracks) refuse("the metadata describes more than %d tracks", MaxTracks);
    ChdTrack track = ParseChdTrackText(EntryText(file, entry, refuse), tag == TrackText, refuse);
    // Numbers must run 1, 2, 3 in list order; a gap, a repeat or a swap is refused.
    if (track.Number != static_cast<int>(tracks.size()) + 1)
      refuse("the metadata gives track %d where track %zu belongs", track.Number, tracks.size() + 1);
    // 10 frames need 2 more to reach 12. The outer remainder turns the 4 that a multiple of 4
    // would give into 0.
    padding.push_back((4 - track.Frames % 4) % 4);
    tracks.push_back(std::move(track));
  }
  PlaceTracks(tracks, padding);
  return tracks;
}

// 1 + 99 x 6 words in the byte order of the machine that wrote them: the
// track count (at most 99 when read in the right order), then per track
// type, subtype, data size, subcode size, frames, padding frames.
std::vector<ChdTrack> TableTracks(SystemFile file, const MetadataEntry& entry, const LayoutRefusal& refuse) {
  // 595 words, or 2380 bytes. The whole table must be there even when it describes few tracks.
  constexpr std::size_t Words = 1 + 99 * 6;
  if (entry.length < Words * 4) refuse("the CHCD entry holds %u bytes, fewer than the %zu of its table", entry.length, Words * 4);
  if (entry.length > MaxTextLength * 4) refuse("the CHCD entry holds %u bytes, more than its table", entry.length);
  const std::vector<std::uint8_t> data = ReadEntryData(file, entry, refuse);
  const auto isTrackCount = [](std::uint64_t count) { return count >= 1 && count <= MaxTracks; };
  const std::uint64_t stored = BigEndian(data, 0, 4);
  const auto swap = [](std::uint64_t value) {
    // Reverses four bytes: 0x11223344 becomes 0x44332211. The value holds 32 bits at most, so the
    // last shift leaves just the top byte.
    return (value & 0xFF) << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
  };
  // The count reveals the byte order. A count of 2 in the other order reads as 0x02000000, far
  // above 99, and swaps back to 2. A count from 1 to 99 fits in one byte, so both readings cannot
  // be valid at once.
  const bool swapped = !isTrackCount(stored) && isTrackCount(swap(stored));
  if (!isTrackCount(stored) && !swapped)
    refuse("the CHCD entry counts %llu tracks, not 1 to 99", static_cast<ull>(stored));
  const auto word = [&](std::size_t index) {
    const std::uint64_t value = BigEndian(data, index * 4, 4);
    return swapped ? swap(value) : value;
  };
  const std::uint64_t count = word(0);
  // With at most 99 tracks the last word used is 1 + 98 x 6 + 5 = 594, the last of the 595 checked
  // for above.
  std::vector<ChdTrack> tracks(static_cast<std::size_t>(count));
  std::vector<std::int64_t> padding(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    ChdTrack& track = tracks[i];
    const std::size_t base = 1 + i * 6;
    track.Number = static_cast<int>(i + 1);
    // The numbers index the two tables just below, so they are tested first.
    if (word(base) >= TrackTypes.size() || word(base + 1) >= Subtypes.size())
      refuse("track %d has the CHCD type %llu and subtype %llu, which are not defined", track.Number,
             static_cast<ull>(word(base)), static_cast<ull>(word(base + 1)));
    const TrackType& type = TrackTypes[word(base)];
    track.Type = type.name;
    track.Subtype = Subtypes[word(base + 1)];
    SetSizes(track, type);
    // The sizes in the table must agree with those its type and subtype imply, since later reading
    // goes by `DataSize` and `SubSize`.
    if (word(base + 2) != track.DataSize || word(base + 3) != track.SubSize)
      refuse("track %d stores %llu + %llu bytes a frame, not the %u + %u of %s %s", track.Number,
             static_cast<ull>(word(base + 2)), static_cast<ull>(word(base + 3)), track.DataSize, track.SubSize,
             track.Type.c_str(), track.Subtype.c_str());
    // A track needs at least one frame, while padding may be 0.
    if (word(base + 4) == 0 || word(base + 4) > MaxChdFrames || word(base + 5) > MaxChdFrames)
      refuse("track %d has %llu frames and %llu padding frames", track.Number, static_cast<ull>(word(base + 4)),
             static_cast<ull>(word(base + 5)));
    track.Frames = static_cast<std::int64_t>(word(base + 4));
    // The padding is taken as stored, not worked out from the frame count as for text entries.
    padding[i] = static_cast<std::int64_t>(word(base + 5));
  }
  PlaceTracks(tracks, padding);
  return tracks;
}

}  // namespace

// Splits the text at spaces into KEY:value words, requires exactly the expected keys, then checks
// each value. The keys may come in any order, and repeated spaces are skipped.
ChdTrack ParseChdTrackText(const std::string& text, bool withGaps, const LayoutRefusal& refuse) {
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    // For the last word `find` gives npos, which `min` turns into the end of the text.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end;
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) refuse("the track text \"%.60s\" holds a word without a colon", text.c_str());
    // The first colon divides the word, so a value may be empty or hold more colons. `emplace`
    // does not replace an existing key, which is how a repeat shows.
    if (!fields.emplace(word.substr(0, colon), word.substr(colon + 1)).second)
      refuse("the track text \"%.60s\" gives %s twice", text.c_str(), word.substr(0, colon).c_str());
  }
  const std::vector<std::string> keys = withGaps ? std::vector<std::string>{"TRACK", "TYPE", "SUBTYPE", "FRAMES", "PREGAP", "PGTYPE", "PGSUB", "POSTGAP"}
                                                 : std::vector<std::string>{"TRACK", "TYPE", "SUBTYPE", "FRAMES"};
  for (const std::string& key : keys)
    if (!fields.count(key)) refuse("the track text \"%.60s\" lacks %s", text.c_str(), key.c_str());
  // The expected keys are all present by now, so a different count means there is an extra one.
  if (fields.size() != keys.size()) refuse("the track text \"%.60s\" holds a key that is not read", text.c_str());

  ChdTrack track;
  track.Number = static_cast<int>(ParseCount("TRACK", fields["TRACK"], MaxTracks, refuse));
  if (track.Number == 0) refuse("the metadata names a track 0");
  const TrackType* type = FindTrackType(fields["TYPE"]);
  if (!type) refuse("track %d has the type \"%.20s\", which is not read", track.Number, fields["TYPE"].c_str());
  track.Type = type->name;
  if (!IsSubtype(fields["SUBTYPE"]))
    refuse("track %d has the subcode type \"%.20s\", which is not read", track.Number, fields["SUBTYPE"].c_str());
  track.Subtype = fields["SUBTYPE"];
  SetSizes(track, *type);
  track.Frames = ParseCount("FRAMES", fields["FRAMES"], MaxChdFrames, refuse);
  if (track.Frames == 0) refuse("track %d holds no frames", track.Number);
  // Without gap keys the pregap and postgap members keep their defaults.
  if (!withGaps) return track;

  track.Pregap = ParseCount("PREGAP", fields["PREGAP"], MaxChdFrames, refuse);
  track.Postgap = ParseCount("POSTGAP", fields["POSTGAP"], MaxChdFrames, refuse);
  track.PregapType = fields["PGTYPE"];
  // A leading V says that the pregap's frames are in the CHD, counted in `Frames`. VMODE1_RAW is
  // held, and the rest, MODE1_RAW, must be a known track type. An empty type is not held and is
  // refused below.
  track.PregapHeld = !track.PregapType.empty() && track.PregapType[0] == 'V';
  const std::string pregapSectors = track.PregapHeld ? track.PregapType.substr(1) : track.PregapType;
  if (!FindTrackType(pregapSectors) || !IsSubtype(fields["PGSUB"]))
    refuse("track %d has the pregap type \"%.20s\" and subcode \"%.20s\", which are not read", track.Number,
           track.PregapType.c_str(), fields["PGSUB"].c_str());
  // A held pregap is part of the track: 300 frames with a pregap of 150 leave 150 from index 1 on.
  // The limit does not apply to a pregap that is not held, as it takes nothing from `Frames`.
  if (track.PregapHeld && track.Pregap >= track.Frames)
    refuse("track %d holds a pregap of %lld frames in its %lld frames, leaving none for the track", track.Number,
           static_cast<long long>(track.Pregap), static_cast<long long>(track.Frames));
  return track;
}

std::vector<ChdTrack> ReadChdTracks(SystemFile file, std::uint64_t fileSize, std::uint64_t firstEntry,
                                    const LayoutRefusal& refuse) {
  const std::vector<MetadataEntry> entries = WalkMetadata(file, fileSize, firstEntry, refuse);
  bool text = false, oldText = false;
  const MetadataEntry* table = nullptr;
  for (const MetadataEntry& entry : entries) {
    // Another medium's tag refuses the file even if CD track entries stand beside it.
    if (const char* medium = OtherMedium(entry.tag)) refuse("it is %s, not a CD; only CD images are read", medium);
    text = text || entry.tag == TrackText;
    oldText = oldText || entry.tag == OldTrackText;
    // The first table counts and later ones are ignored. The pointer stays valid because `entries`
    // does not change any more.
    if (entry.tag == TableOfContents && !table) table = &entry;
  }
  if (text && oldText) refuse("its metadata mixes CHT2 and CHTR track entries");
  // Text entries win over a CHCD table, which is then not read at all.
  if (text || oldText) return TextTracks(file, entries, text ? TrackText : OldTrackText, refuse);
  if (table) return TableTracks(file, *table, refuse);
  refuse("it holds no CD track metadata (CHT2, CHTR or CHCD); only CD images are read");
}
