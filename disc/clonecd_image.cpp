/*
 * Turns a CloneCD control file and the .img beside it into rows of the image layout. The text is
 * first parsed into numbered sections, the [Entry] sections then give the tracks and the lead-out,
 * and the [TRACK] sections add pregaps, modes and further index points. Only when these agree is
 * the image opened, measured and cut into rows. Each step relies on the checks before it, and code
 * after a refuse call uses values that call has just found missing, so refuse must not return.
 */
#include "disc/clonecd_image.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/byte_stream.h"
#include "base/console.h"
#include "base/name_rules.h"
#include "base/run_settings.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"
#include "engine/sector_formats.h"

namespace {

using ll = long long;

// A control file of 99 tracks is some 20 KiB of text.
constexpr std::size_t MaxControlFileSize = 1 << 20;
constexpr std::size_t SniffSize = 64 * 1024;
constexpr std::uint64_t SubchannelSize = 96;  // bytes of the .sub per sector
constexpr std::int64_t MaxEntrySection = 999;
constexpr std::int64_t MaxTrack = 99;
constexpr std::int64_t MaxIndex = 99;
constexpr std::int64_t LeadOutPoint = 0xA2;
// Bigger than any field of a control file, small enough that no sum overflows.
constexpr std::int64_t MaxNumber = 1'000'000'000'000;

// At most `limit` bytes from the start of the stream.
std::string ReadText(ByteStream& stream, std::size_t limit) {
  std::string text;
  char block[4096];
  // Reads from the start wherever the stream stood, and leaves it behind the bytes read.
  stream.Seek(0);
  while (text.size() < limit) {
    const std::size_t got = stream.Read(block, std::min(sizeof block, limit - text.size()));
    text.append(block, got);
    if (got == 0) break;
  }
  return text;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Calls `take` with each line, its line end removed and trimmed.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    take(Trimmed(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A decimal number with an optional sign, or 0x and hexadecimal digits.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The sign comes off first, so -0x10 is -16. A bare 0x is too short for this branch and fails
  // below as a decimal with an x in it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    const char lower = LowerAscii(c);
    const int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Checked after every digit, so value is at most 10^12 before the next step and value * 16 +
    // 15 stays far inside 64 bits. 0xa2 comes out as 10 * 16 + 2 = 162.
    if (value > MaxNumber) return std::nullopt;
  }
  return negative ? -value : value;
}

// A field stays empty when its key is not given, which TracksOfEntries tells apart from 0.
struct TocEntry {
  std::optional<std::int64_t> session, point, plba;
};

struct TrackSection {
  std::optional<std::int64_t> mode, index0, index1;
  std::map<std::int64_t, std::optional<std::int64_t>> entries;  // INDEX 2= on, by index number
};

// The fields of a control file that say where the tracks lie.
struct ControlFile {
  std::optional<std::int64_t> tocEntries, sessions, scrambled;
  std::map<std::int64_t, TocEntry> entries;
  std::map<std::int64_t, TrackSection> tracks;
};

// Reads the text line by line, remembering which section is open; OpenSection makes the section's
// record and TakeKey fills its fields. Parse moves the result out, so a parser serves for one
// text, and it keeps only a reference to the refusal.
class ControlFileParser {
 public:
  explicit ControlFileParser(const LayoutRefusal& refuse) : refuse_(refuse) {}

  ControlFile Parse(std::string_view text) {
    ForEachLine(text, [this](std::string_view line) {
      // The section test comes first, so a bracketed line holding an equals sign is still a
      // heading. Lines that are neither are passed over.
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        OpenSection(line);
      else if (const std::size_t equals = line.find('='); equals != std::string_view::npos)
        TakeKey(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    });
    return std::move(file_);
  }

 private:
  enum class Section { Other, Disc, Entry, Track };

  void OpenSection(std::string_view line) {
    sectionName_ = std::string(line);
    const std::string_view name = Trimmed(line.substr(1, line.size() - 2));
    section_ = Section::Other;
    if (EqualsIgnoringCase(name, "Disc")) section_ = Section::Disc;
    // The trailing blank is part of the match: [Entry] with no number is trimmed to a name that
    // does not match and opens a section whose keys are ignored.
    if (StartsWithIgnoringCase(name, "Entry ")) section_ = Section::Entry;
    if (StartsWithIgnoringCase(name, "TRACK ")) section_ = Section::Track;
    if (section_ == Section::Entry || section_ == Section::Track) {
      // Both prefixes are six characters long, so [TRACK 12] leaves 12.
      const std::optional<std::int64_t> number = ParseNumber(Trimmed(name.substr(6)));
      const std::int64_t low = section_ == Section::Entry ? 0 : 1;
      const std::int64_t high = section_ == Section::Entry ? MaxEntrySection : MaxTrack;
      if (!number || *number < low || *number > high)
        refuse_("the section %s has no number from %lld to %lld", sectionName_.c_str(), static_cast<ll>(low),
                static_cast<ll>(high));
      number_ = *number;
      // The record is made even if no key follows, so the count compared with TocEntries includes
      // empty sections.
      const bool added = section_ == Section::Entry ? file_.entries.try_emplace(number_).second
                                                    : file_.tracks.try_emplace(number_).second;
      if (!added) refuse_("the section %s appears twice", sectionName_.c_str());
    }
  }

  void TakeKey(std::string_view key, std::string_view value) {
    // Values are parsed only for keys in use, so text under other keys cannot cause a refusal. A
    // key given twice keeps its later value.
    std::optional<std::int64_t>* field = FieldOf(key);
    if (field == nullptr) return;
    *field = ParseNumber(value);
    if (!*field)
      refuse_("in %s, %.*s=%.*s is not a number", sectionName_.c_str(), static_cast<int>(key.size()), key.data(),
              static_cast<int>(std::min<std::size_t>(value.size(), 24)), value.data());
  }

  // The field a key of the open section fills; nothing for the keys not used.
  std::optional<std::int64_t>* FieldOf(std::string_view key) {
    switch (section_) {
      case Section::Disc:
        if (EqualsIgnoringCase(key, "TocEntries")) return &file_.tocEntries;
        if (EqualsIgnoringCase(key, "Sessions")) return &file_.sessions;
        if (EqualsIgnoringCase(key, "DataTracksScrambled")) return &file_.scrambled;
        return nullptr;
      case Section::Entry: {
        // OpenSection has already made this record, so the lookup adds nothing; the pointer
        // returned stays good because map elements do not move.
        TocEntry& entry = file_.entries[number_];
        if (EqualsIgnoringCase(key, "Session")) return &entry.session;
        if (EqualsIgnoringCase(key, "Point")) return &entry.point;
        if (EqualsIgnoringCase(key, "PLBA")) return &entry.plba;
        return nullptr;
      }
      case Section::Track: {
        TrackSection& track = file_.tracks[number_];
        if (EqualsIgnoringCase(key, "MODE")) return &track.mode;
        if (!StartsWithIgnoringCase(key, "INDEX ")) return nullptr;
        const std::optional<std::int64_t> index = ParseNumber(Trimmed(key.substr(6)));
        if (!index || *index < 0 || *index > MaxIndex) return nullptr;
        if (*index == 0) return &track.index0;
        if (*index == 1) return &track.index1;
        // Makes an empty slot, which TakeKey then fills or refuses; once parsing is done each
        // stored index point has a sector.
        return &track.entries[*index];
      }
      case Section::Other: return nullptr;
    }
    return nullptr;
  }

  const LayoutRefusal& refuse_;
  ControlFile file_;
  Section section_ = Section::Other;
  std::string sectionName_;
  std::int64_t number_ = 0;
};

struct CloneCdTrack {
  std::int64_t number = 0;
  std::int64_t start = 0;                // INDEX 1, the [Entry] point's PLBA
  std::optional<std::int64_t> pregap;    // INDEX 0 when given
  std::optional<std::int64_t> mode;      // MODE= of its [TRACK] section: 0 audio, 1, 2
  std::vector<IndexPoint> entries;       // INDEX 2= on, in the order of their numbers
};

// The lead-out is the first sector after the last track, so every track starts below it.
struct Disc {
  std::vector<CloneCdTrack> tracks;
  std::int64_t leadOut = 0;
};

void CheckDiscSection(const ControlFile& file, const LayoutRefusal& refuse) {
  if (!file.tocEntries) refuse("[Disc] has no TocEntries");
  if (*file.tocEntries != static_cast<std::int64_t>(file.entries.size()))
    refuse("TocEntries=%lld, but the file holds %zu [Entry] sections", static_cast<ll>(*file.tocEntries),
           file.entries.size());
  if (file.sessions.value_or(1) != 1)
    refuse("Sessions=%lld: images of more than one session are not read", static_cast<ll>(*file.sessions));
  if (file.scrambled.value_or(0) != 0) refuse("DataTracksScrambled=%lld: scrambled sectors are not read",
                                              static_cast<ll>(*file.scrambled));
}

// The tracks are the entries of Points 1 to 99, in the order of their
// numbers; the entry of Point 0xA2 holds the lead-out.
Disc TracksOfEntries(const ControlFile& file, const LayoutRefusal& refuse) {
  // Sorted by point, which puts the tracks in number order whatever the order of the entries.
  std::map<std::int64_t, std::int64_t> starts;
  std::optional<std::int64_t> leadOut;
  for (const auto& [number, entry] : file.entries) {
    if (!entry.point || !entry.plba) refuse("[Entry %lld] lacks its Point or its PLBA", static_cast<ll>(number));
    if (entry.session.value_or(1) != 1)
      refuse("[Entry %lld] lies in session %lld: images of more than one session are not read",
             static_cast<ll>(number), static_cast<ll>(*entry.session));
    const std::int64_t point = *entry.point;
    // Other points, 0xA0 for one, are skipped, but only after the tests above, so they too need a
    // Point and a PLBA, and session 1 if one is given. Their PLBA may be negative.
    if (point != LeadOutPoint && (point < 1 || point > MaxTrack)) continue;
    if (*entry.plba < 0) refuse("[Entry %lld] has the negative PLBA=%lld", static_cast<ll>(number), static_cast<ll>(*entry.plba));
    const bool twice = point == LeadOutPoint ? leadOut.has_value() : starts.contains(point);
    if (twice) refuse("two [Entry] sections have the Point 0x%02llx", static_cast<unsigned long long>(point));
    if (point == LeadOutPoint)
      leadOut = *entry.plba;
    else
      starts[point] = *entry.plba;
  }
  if (!leadOut) refuse("no [Entry] holds the lead-out (Point=0xa2)");
  if (starts.empty()) refuse("no [Entry] holds a track (Point=0x01 to 0x63)");
  // 99:59:74 is sector 449999 (99 * 4500 + 59 * 75 + 74), and the lead-out may lie right behind
  // it, at 450000.
  if (*leadOut > LastDiscSector + 1) refuse("the lead-out at sector %lld lies past 99:59:74", static_cast<ll>(*leadOut));
  Disc disc{{}, *leadOut};
  for (const auto& [number, start] : starts) {
    // With -1 as the start before the first track, a track at sector 0 passes the test, while two
    // tracks at one sector do not.
    const std::int64_t previous = disc.tracks.empty() ? -1 : disc.tracks.back().start;
    if (start <= previous || start >= disc.leadOut)
      refuse("track %lld starts at sector %lld, not between the track before (%lld) and the lead-out (%lld)",
             static_cast<ll>(number), static_cast<ll>(start), static_cast<ll>(previous), static_cast<ll>(disc.leadOut));
    disc.tracks.push_back({number, start, std::nullopt, std::nullopt, {}});
  }
  return disc;
}

// [TRACK n] sections add the pregaps; their INDEX 1 must agree with the entries.
void AddTrackSections(const ControlFile& file, Disc& disc, const LayoutRefusal& refuse) {
  for (const auto& [number, section] : file.tracks) {
    std::size_t i = 0;
    while (i < disc.tracks.size() && disc.tracks[i].number != number) ++i;
    // A [TRACK] section must match an entry, but not the other way round: a track without a
    // section keeps its empty mode and pregap.
    if (i == disc.tracks.size()) refuse("[TRACK %lld] has no [Entry] with its Point", static_cast<ll>(number));
    CloneCdTrack& track = disc.tracks[i];
    track.mode = section.mode;
    if (section.index1 && *section.index1 != track.start)
      refuse("[TRACK %lld] INDEX 1=%lld differs from its [Entry] PLBA=%lld", static_cast<ll>(number),
             static_cast<ll>(*section.index1), static_cast<ll>(track.start));
    for (const auto& [index, sector] : section.entries)
      track.entries.push_back({static_cast<int>(index), *sector});
    if (!section.index0) continue;
    const std::int64_t previous = i == 0 ? -1 : disc.tracks[i - 1].start;
    // An INDEX 0 equal to INDEX 1 passes here as a pregap of no length, and MakeRows leaves it
    // out. With track 2 at 10000, INDEX 0=9850 gives 150 sectors of pregap.
    if (*section.index0 <= previous || *section.index0 > track.start)
      refuse("[TRACK %lld] INDEX 0=%lld is not after the start of the track before (%lld) and at or before INDEX 1=%lld",
             static_cast<ll>(number), static_cast<ll>(*section.index0), static_cast<ll>(previous),
             static_cast<ll>(track.start));
    track.pregap = section.index0;
  }
}

std::uint64_t OpenImage(const ImageName& name, const LayoutRefusal& refuse) {
  if (!OpenBeside(InputStream, name, ".img", ".IMG"))
    Fatal("%s could not be opened or accessed.\nA CloneCD image is read from the .img file beside its .ccd file.\n\n",
          (name.base + (name.upperCase ? ".IMG" : ".img")).c_str());
  const std::uint64_t size = InputStream.SeekToEnd();
  if (size % RawSectorSize != 0)
    refuse("%s holds %llu bytes, not a whole number of 2352-byte sectors", InputStream.Name().c_str(),
           static_cast<unsigned long long>(size));
  return size;
}

// A subchannel file is optional, and sometimes empty; one with data must
// cover every sector.
void CheckSubchannelFile(const ImageName& name, std::uint64_t sectors, const LayoutRefusal& refuse) {
  // Declared before the stream that uses it, so that it is destroyed after it.
  std::array<char, 64> buffer;
  ByteStream sub(buffer);
  if (!OpenBeside(sub, name, ".sub", ".SUB")) return;
  const std::uint64_t size = sub.SeekToEnd();
  if (size > 0 && size < sectors * SubchannelSize)
    refuse("%s holds %llu bytes, less than 96 for each of the %llu sectors", sub.Name().c_str(),
           static_cast<unsigned long long>(size), static_cast<unsigned long long>(sectors));
}

// The rows of the one-file sheet of the same image: one per pregap, one per
// track and one per entry point, each running up to the next row's start,
// the last to the lead-out. The image holds the disc from sector 0, so a
// first track that starts later has its pregap there, a hidden track: row 0.
void MakeRows(const Disc& disc, const LayoutRefusal& refuse) {
  // Collecting the starts in one list first lets each row read its end from the one that follows,
  // across track borders.
  struct RowStart {
    int track, index;
    std::int64_t sector;
  };
  std::vector<RowStart> starts;
  for (const CloneCdTrack& track : disc.tracks) {
    const auto number = static_cast<int>(track.number);
    const bool first = &track == &disc.tracks.front();
    // Sector 0 becomes the pregap of a first track that gives none, and the test below drops it
    // again if the track itself starts at 0. Track 1 at 0, track 2 with INDEX 0=9850 and INDEX
    // 1=10000, and a lead-out at 20000 give rows 0 to 9850, 9850 to 10000 and 10000 to 20000.
    const std::optional<std::int64_t> pregap = first && !track.pregap ? std::optional<std::int64_t>(0) : track.pregap;
    if (pregap && *pregap < track.start) starts.push_back({number, 0, *pregap});
    starts.push_back({number, 1, track.start});
    for (const IndexPoint& entry : track.entries) starts.push_back({number, entry.index, entry.sector});
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int64_t sector = starts[i].sector;
    const std::int64_t end = i + 1 < starts.size() ? starts[i + 1].sector : disc.leadOut;
    // This also catches index points out of order, or one that lies at or past the next track's
    // pregap: the list is not sorted, so such a row would have no length or a negative one.
    if (end <= sector && i + 1 < starts.size())
      refuse("[TRACK %d] INDEX %d=%lld is not before [TRACK %d] INDEX %d=%lld", starts[i].track, starts[i].index,
             static_cast<ll>(sector), starts[i + 1].track, starts[i + 1].index, static_cast<ll>(end));
    if (end <= sector)
      refuse("[TRACK %d] INDEX %d=%lld is not before the lead-out at sector %lld", starts[i].track, starts[i].index,
             static_cast<ll>(sector), static_cast<ll>(end));
    AppendImageRow(refuse, starts[i].track, starts[i].index, sector, {static_cast<std::int32_t>(RawSectorSize)},
                   sector * RawSectorSize, end * RawSectorSize);
  }
  // An empty mode compares unequal to 1, so a lone track without MODE= is treated like one whose
  // mode is not 1.
  FinishImageRows(refuse, disc.tracks.size() == 1 && disc.tracks.front().mode != 1);
}

}  // namespace

bool HoldsCloneCdSection(ByteStream& stream) {
  bool found = false;
  // The temporary string lives until the call ends, so the lines may point into it. The whole
  // trimmed line must match, so the name inside a longer line is not enough.
  ForEachLine(ReadText(stream, SniffSize), [&found](std::string_view line) {
    found = found || EqualsIgnoringCase(line, "[CloneCD]");
  });
  return found;
}

void ReadCloneCdImage() {
  const LayoutRefusal refuse("CloneCD image", RunSettings.InputName);
  if (!CueStream.OpenForReading(RunSettings.InputName))
    Fatal("%s could not be opened or accessed.\nFile may not exist.\n\n", RunSettings.InputName.c_str());
  // Asks for one byte more than allowed, so that a file over the limit can be told from one
  // exactly at it.
  const std::string text = ReadText(CueStream, MaxControlFileSize + 1);
  CueStream.Close();
  if (text.size() > MaxControlFileSize) refuse("more than %zu bytes, too long for a control file", MaxControlFileSize);
  const ControlFile file = ControlFileParser(refuse).Parse(text);
  CheckDiscSection(file, refuse);
  Disc disc = TracksOfEntries(file, refuse);
  AddTrackSections(file, disc, refuse);

  const ImageName name = ImageNameOf(RunSettings.InputName);
  const std::uint64_t imageSize = OpenImage(name, refuse);
  const std::uint64_t sectors = imageSize / RawSectorSize;
  // TracksOfEntries has refused negative lead-outs, so the cast keeps the value. An image longer
  // than the lead-out is accepted.
  if (static_cast<std::uint64_t>(disc.leadOut) > sectors)
    refuse("the lead-out at sector %lld lies past the end of %s, %llu sectors", static_cast<ll>(disc.leadOut),
           InputStream.Name().c_str(), static_cast<unsigned long long>(sectors));
  CheckSubchannelFile(name, sectors, refuse);
  MakeRows(disc, refuse);
  DiscFiles.push_back({InputStream.Name(), InputStream.Name(), imageSize});
}
