/*
 * Turns a cue sheet and its BINs into a disc with addresses, and answers reads, Q and TOC queries
 * from it. ReadSheet parses the sheet into positions counted over the BINs laid end to end;
 * InsertionsOf lists what the disc holds that no BIN stores, namely session gaps and PREGAPs.
 * FromCue combines the two into extents for reading and into tracks and sessions with disc
 * addresses. ReadRaw follows the extents, while FormattedQ and TocAnswer use the tracks and
 * sessions. The BINs stay open for the life of the Disc, which closes them.
 */
#include "tests/drive/sim_disc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace simdrive {

// 10000 frames at 75 a second give 2:13:25. Minutes are not wrapped.
Msf MsfOfFrames(int frames) {
  return {frames / (60 * FramesPerSecond), frames / FramesPerSecond % 60, frames % FramesPerSecond};
}

Msf MsfOfLba(int lba) { return MsfOfFrames(lba + LeadInOffset); }

int LbaOfMsf(int minute, int second, int frame) {
  return (minute * 60 + second) * FramesPerSecond + frame - LeadInOffset;
}

// 59 becomes 5 * 16 + 9 = 0x59. Holds for 0 to 99.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>(value / 10 * 16 + value % 10); }

int Track::Start() const {
  for (const TrackIndex& index : indexes)
    if (index.number == 1) return index.lba;
  return indexes.front().lba;
}

// The control nibble of Q and the TOC: 4 marks a data track, and flags adds the bits from the
// sheet's FLAGS line.
std::uint8_t Track::Control() const {
  return static_cast<std::uint8_t>((mode == TrackMode::Audio ? 0 : 4) | flags);
}

// Counts on indexes in ascending order: the last one at or before lba wins. An address before them
// all gets the first index's number.
int Track::IndexAt(int lba) const {
  int number = indexes.front().number;
  for (const TrackIndex& index : indexes)
    if (index.lba <= lba) number = index.number;
  return number;
}

namespace {

// The sheet as written, before its sectors are put on the disc. Addresses
// here count sectors of the BINs laid end to end.
struct SheetTrack {
  // Kept for errors found only after the whole sheet has been read.
  int line = 0;
  Track track;
  std::vector<std::int64_t> indexSectors;  // parallel to track.indexes
  // Sectors of a PREGAP line, which take up disc addresses but are in no BIN.
  int pregap = 0;
};

struct Sheet {
  std::vector<int> files;
  // BINs of 1000 and 500 sectors give 0, 1000, 1500.
  std::vector<std::int64_t> fileStarts;  // and one past the last file
  std::vector<SheetTrack> tracks;
};

[[noreturn]] void Refuse(const std::string& cuePath, int line, const std::string& what) {
  throw std::runtime_error(cuePath + ":" + std::to_string(line) + ": " + what);
}

std::string FileName(std::istringstream& words) {
  words >> std::ws;
  std::string name;
  // A quoted name may hold spaces; an unquoted one ends at the first.
  if (words.peek() == '"') {
    words.get();
    std::getline(words, name, '"');
  } else {
    words >> name;
  }
  return name;
}

// "00:02:00" is 150 sectors. Seconds and frames must be in range, but minutes may be any number,
// as BINs can be long.
int SectorsOfTime(const std::string& time, const std::string& cuePath, int line) {
  int minute = 0, second = 0, frame = 0;
  char colon1 = 0, colon2 = 0;
  std::istringstream in(time);
  if (!(in >> minute >> colon1 >> second >> colon2 >> frame) || colon1 != ':' || colon2 != ':' || second >= 60 ||
      frame >= FramesPerSecond)
    Refuse(cuePath, line, "bad time " + time);
  return (minute * 60 + second) * FramesPerSecond + frame;
}

TrackMode ModeOf(const std::string& word, const std::string& cuePath, int line) {
  if (word == "AUDIO") return TrackMode::Audio;
  if (word == "MODE1/2352") return TrackMode::Mode1;
  if (word == "MODE2/2352") return TrackMode::Mode2;
  Refuse(cuePath, line, "the simulated drive reads 2352-byte tracks only, not " + word);
}

// The values are the bits of the control nibble; other flag words are ignored.
std::uint8_t FlagsOf(std::istringstream& words) {
  std::uint8_t flags = 0;
  for (std::string flag; words >> flag;) {
    if (flag == "PRE") flags |= 1;
    if (flag == "DCP") flags |= 2;
    if (flag == "4CH") flags |= 8;
  }
  return flags;
}

void OpenBin(Sheet& sheet, const std::string& cuePath, const std::string& name, int line) {
  const std::size_t slash = cuePath.rfind('/');
  // A relative name is looked up beside the sheet, not in the working directory.
  const std::string path = name.starts_with('/') || slash == std::string::npos ? name : cuePath.substr(0, slash + 1) + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) Refuse(cuePath, line, "cannot open " + path);
  sheet.files.push_back(fd);
  if (sheet.fileStarts.empty()) sheet.fileStarts.push_back(0);
  // The division drops an incomplete sector at the end of a BIN.
  sheet.fileStarts.push_back(sheet.fileStarts.back() + status.st_size / RawSector);
}

// session belongs to the caller, because a REM SESSION line holds for the TRACK lines after it,
// until the next one.
void ReadLine(Sheet& sheet, int& session, const std::string& cuePath, int line, const std::string& text) {
  std::istringstream words(text);
  std::string keyword;
  words >> keyword;
  if (keyword == "FILE") {
    OpenBin(sheet, cuePath, FileName(words), line);
  } else if (keyword == "TRACK") {
    if (sheet.files.empty()) Refuse(cuePath, line, "TRACK before FILE");
    SheetTrack track;
    std::string mode;
    words >> track.track.number >> mode;
    track.line = line;
    track.track.mode = ModeOf(mode, cuePath, line);
    track.track.session = session;
    sheet.tracks.push_back(track);
  } else if (keyword == "INDEX" || keyword == "PREGAP" || keyword == "FLAGS") {
    if (sheet.tracks.empty()) Refuse(cuePath, line, keyword + " before TRACK");
    SheetTrack& track = sheet.tracks.back();
    if (keyword == "FLAGS") {
      track.track.flags = FlagsOf(words);
      return;
    }
    int number = 0;
    if (keyword == "INDEX") words >> number;
    std::string time;
    words >> time;
    const int sectors = SectorsOfTime(time, cuePath, line);
    if (keyword == "PREGAP") {
      track.pregap = sectors;
      return;
    }
    // Numbers must rise by one within a track. IndexAt relies on their order.
    if (!track.track.indexes.empty() && number != track.track.indexes.back().number + 1)
      Refuse(cuePath, line, "indexes out of order");
    // The disc address stays 0 until FromCue knows how much is inserted before this index.
    track.track.indexes.push_back({number, 0});
    // Times count from the start of the BIN named last. If that BIN starts at sector 1000, INDEX
    // 01 00:02:00 is sector 1150.
    track.indexSectors.push_back(sheet.fileStarts[sheet.files.size() - 1] + sectors);
  } else if (keyword == "REM") {
    std::string what;
    if (words >> what && what == "SESSION") words >> session;
  }
}

Sheet ReadSheet(const std::string& cuePath) {
  std::ifstream in(cuePath);
  if (!in) throw std::runtime_error("cannot open " + cuePath);
  Sheet sheet;
  int session = 1;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    ReadLine(sheet, session, cuePath, ++line, text);
  }
  // From here on there is at least one track, and the loop below makes sure each has an INDEX 01,
  // so later code can use front(), back() and find without checking.
  if (sheet.tracks.empty()) throw std::runtime_error(cuePath + ": no tracks");
  for (const SheetTrack& track : sheet.tracks) {
    const std::vector<TrackIndex>& indexes = track.track.indexes;
    const bool hasStart = std::any_of(indexes.begin(), indexes.end(), [](const TrackIndex& index) { return index.number == 1; });
    if (!hasStart) Refuse(cuePath, track.line, "track without INDEX 01");
  }
  return sheet;
}

// Sectors the disc holds that no BIN stores, before the sector a BIN stores
// at `sector` (counted over the BINs end to end).
struct Insertion {
  std::int64_t sector;
  int count;
  Extent::Kind kind;
  int track;
};

// ExtentsOf walks this list once from front to back, so the order counts. At one and the same
// sector the session gap must come before the track's pregap.
std::vector<Insertion> InsertionsOf(const Sheet& sheet) {
  std::vector<Insertion> insertions;
  for (std::size_t t = 0; t < sheet.tracks.size(); ++t) {
    const SheetTrack& track = sheet.tracks[t];
    if (t > 0 && track.track.session != sheet.tracks[t - 1].track.session)
      insertions.push_back({track.indexSectors.front(), SessionGap, Extent::Kind::Gap, -1});
    if (track.pregap > 0) {
      const auto start = std::find_if(track.track.indexes.begin(), track.track.indexes.end(),
                                      [](const TrackIndex& index) { return index.number == 1; });
      // A PREGAP goes right before INDEX 01, even when the track also has a stored INDEX 00.
      insertions.push_back({track.indexSectors[start - track.track.indexes.begin()], track.pregap,
                            Extent::Kind::Synthesized, static_cast<int>(t)});
    }
  }
  return insertions;
}

// The disc address of the stored sector `sector`.
int LbaOfStored(const std::vector<Insertion>& insertions, std::int64_t sector) {
  std::int64_t shift = 0;
  for (const Insertion& insertion : insertions)
    if (insertion.sector <= sector) shift += insertion.count;
  return static_cast<int>(sector + shift);
}

// Splits a run of stored sectors where one BIN ends and the next begins. With starts 0, 1000,
// 1500, sectors 900 to 1200 become 100 from sector 900 of the first BIN and 200 from the start of
// the second. An empty run adds nothing.
void AddStored(std::vector<Extent>& extents, const Sheet& sheet, std::int64_t from, std::int64_t to, int lba) {
  for (std::size_t file = 0; file < sheet.files.size() && from < to; ++file) {
    const std::int64_t end = std::min(to, sheet.fileStarts[file + 1]);
    if (from >= end) continue;
    extents.push_back({Extent::Kind::Stored, lba, static_cast<int>(end - from), static_cast<int>(file),
                       from - sheet.fileStarts[file], -1});
    lba += static_cast<int>(end - from);
    from = end;
  }
}

std::vector<Extent> ExtentsOf(const Sheet& sheet, const std::vector<Insertion>& insertions) {
  std::vector<Extent> extents;
  std::int64_t sector = 0;
  int lba = 0;
  for (const Insertion& insertion : insertions) {
    AddStored(extents, sheet, sector, insertion.sector, lba);
    // Moves past the stored sectors just added, so the insertion starts where they end.
    lba += static_cast<int>(insertion.sector - sector);
    extents.push_back({insertion.kind, lba, insertion.count, -1, 0, insertion.track});
    lba += insertion.count;
    sector = insertion.sector;
  }
  // What is stored after the last insertion, or the whole disc when there is none.
  AddStored(extents, sheet, sector, sheet.fileStarts.back(), lba);
  return extents;
}

}  // namespace

Disc::Disc(Disc&& other) noexcept
    : files_(std::move(other.files_)), tracks_(std::move(other.tracks_)), sessions_(std::move(other.sessions_)),
      extents_(std::move(other.extents_)) {
  // The moved-from disc must keep no descriptors, or both destructors would close the same ones.
  other.files_.clear();
}

Disc::~Disc() {
  for (int fd : files_) ::close(fd);
}

Disc Disc::FromCue(const std::string& cuePath) {
  Sheet sheet = ReadSheet(cuePath);
  const std::vector<Insertion> insertions = InsertionsOf(sheet);
  Disc disc;
  disc.extents_ = ExtentsOf(sheet, insertions);
  // ExtentsOf counts sheet.files, so it has to run before this move. From here on the Disc closes
  // the BINs, also when Refuse throws below.
  disc.files_ = std::move(sheet.files);
  for (std::size_t t = 0; t < sheet.tracks.size(); ++t) {
    Track track = sheet.tracks[t].track;
    for (std::size_t i = 0; i < track.indexes.size(); ++i)
      track.indexes[i].lba = LbaOfStored(insertions, sheet.tracks[t].indexSectors[i]);
    // A PREGAP without a stored INDEX 00 gets one: with INDEX 01 at 1150 and 150 sectors of
    // pregap, INDEX 00 is at 1000. Start() is right only because the loop above has already set
    // the addresses.
    if (sheet.tracks[t].pregap > 0 && track.indexes.front().number == 1)
      track.indexes.insert(track.indexes.begin(), {0, track.Start() - sheet.tracks[t].pregap});
    disc.tracks_.push_back(track);
  }
  const int end = LbaOfStored(insertions, sheet.fileStarts.back());
  // A second pass, since a track's end depends on where the next one begins, including an INDEX 00
  // added above.
  for (std::size_t t = 0; t < disc.tracks_.size(); ++t) {
    Track& track = disc.tracks_[t];
    const bool lastOfSession = t + 1 == disc.tracks_.size() || disc.tracks_[t + 1].session != track.session;
    if (!lastOfSession) {
      track.end = disc.tracks_[t + 1].First();
    } else {
      const bool last = t + 1 == disc.tracks_.size();
      // The gap between sessions belongs to no track, so the last track of a session ends before
      // it, and the session's lead-out starts there.
      track.end = last ? end : disc.tracks_[t + 1].First() - SessionGap;
    }
    if (track.end <= track.First()) Refuse(cuePath, sheet.tracks[t].line, "a track of no sectors");
    if (disc.sessions_.empty() || disc.sessions_.back().number != track.session)
      disc.sessions_.push_back({track.session, static_cast<int>(t), static_cast<int>(t), track.end});
    // Runs for each track, so the session ends up with its last track and that track's end as
    // lead-out.
    disc.sessions_.back().lastTrack = static_cast<int>(t);
    disc.sessions_.back().leadOut = track.end;
  }
  return disc;
}

bool Disc::IsXa() const {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& track) { return track.mode == TrackMode::Mode2; });
}

// Null for addresses in a session gap or past the end of the disc.
const Track* Disc::TrackAt(int lba) const {
  for (const Track& track : tracks_)
    if (lba >= track.First() && lba < track.end) return &track;
  return nullptr;
}

void Disc::SynthesizePregap(const Track& track, int lba, std::uint8_t* out) const {
  std::memset(out, 0, RawSector);
  if (track.mode == TrackMode::Audio) return;
  // The sync pattern is a zero byte, ten of FF and another zero byte, followed by the sector's own
  // address in BCD and the mode.
  std::memset(out + 1, 0xFF, 10);
  const Msf msf = MsfOfLba(lba);
  out[12] = Bcd(msf.minute);
  out[13] = Bcd(msf.second);
  out[14] = Bcd(msf.frame);
  out[15] = track.mode == TrackMode::Mode1 ? 1 : 2;
  // An empty Mode 2 Form 2 sector, its EDC left zero as Form 2 allows.
  if (track.mode == TrackMode::Mode2) out[18] = out[22] = 0x20;
}

int Disc::ReadRaw(int lba, int count, std::uint8_t* out) const {
  const Track* track = TrackAt(lba);
  if (track == nullptr) return 0;
  for (const Extent& extent : extents_) {
    if (lba < extent.firstLba || lba >= extent.firstLba + extent.count) continue;
    // Never reads past the extent, so the caller has to ask again for the rest. An inserted pregap
    // lies within one track, so the track found for lba holds for all of its sectors.
    count = std::min(count, extent.firstLba + extent.count - lba);
    if (extent.kind == Extent::Kind::Gap) return 0;
    if (extent.kind == Extent::Kind::Synthesized) {
      for (int i = 0; i < count; ++i) SynthesizePregap(*track, lba + i, out + static_cast<std::ptrdiff_t>(i) * RawSector);
      return count;
    }
    const off_t offset = static_cast<off_t>(extent.fileSector + (lba - extent.firstLba)) * RawSector;
    // pread takes its own offset and leaves the file position alone, so no state carries over
    // between reads.
    const ssize_t bytes = pread(files_[extent.file], out, static_cast<std::size_t>(count) * RawSector, offset);
    // A short read counts only its complete sectors.
    return bytes < 0 ? 0 : static_cast<int>(bytes / RawSector);
  }
  return 0;
}

// The CRC of the Q channel: polynomial 0x1021, high bit first, starting from 0. The caller inverts
// it.
std::uint16_t QCrc(const std::uint8_t* bytes, int count) {
  std::uint16_t crc = 0;
  for (int i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The session whose lead-out holds `lba`, or null.
const Session* Disc::LeadOutAt(int lba) const {
  for (std::size_t s = 0; s < sessions_.size(); ++s) {
    // A session's lead-out runs until the first track of the next session; the last one has no
    // end.
    const bool beforeNext = s + 1 == sessions_.size() || lba < tracks_[sessions_[s + 1].firstTrack].First();
    if (lba >= sessions_[s].leadOut && beforeNext) return &sessions_[s];
  }
  return nullptr;
}

void Disc::FormattedQ(int lba, std::uint8_t* out) const {
  std::memset(out, 0, QBytes);
  const Track* track = TrackAt(lba);
  const Session* leadOut = track == nullptr ? LeadOutAt(lba) : nullptr;
  // Addresses before the first track have no Q, and the answer stays all zeros.
  if (track == nullptr && leadOut == nullptr) return;
  // The lead-out takes its control bits from the last track of its session.
  const Track& described = track != nullptr ? *track : tracks_[leadOut->lastTrack];
  const int index = track != nullptr ? track->IndexAt(lba) : 1;
  // In a pregap the relative time counts down to zero at its last sector.
  const int frames = track == nullptr ? lba - leadOut->leadOut : index == 0 ? track->Start() - 1 - lba : lba - track->Start();
  // With INDEX 01 at 1150, sector 1149 gives 0 frames and sector 1000 gives 149, shown as
  // 00:01:74. In the lead-out the time counts up from its start.
  const Msf relative = MsfOfFrames(frames);
  const Msf absolute = MsfOfLba(lba);
  // Control is in the high nibble and address type 1 in the low one, so a data track without flags
  // starts with 0x41. Track 0xAA stands for the lead-out.
  const std::uint8_t q[10] = {static_cast<std::uint8_t>(described.Control() << 4 | 1),
                              track != nullptr ? Bcd(track->number) : std::uint8_t{0xAA},
                              Bcd(index), Bcd(relative.minute), Bcd(relative.second), Bcd(relative.frame), 0,
                              Bcd(absolute.minute), Bcd(absolute.second), Bcd(absolute.frame)};
  std::memcpy(out, q, sizeof q);
  // The CRC is stored inverted, high byte first, and covers only the ten bytes before it.
  const std::uint16_t crc = static_cast<std::uint16_t>(~QCrc(q, sizeof q));
  out[10] = static_cast<std::uint8_t>(crc >> 8);
  out[11] = static_cast<std::uint8_t>(crc);
}

namespace {

// Both forms take four bytes. Minutes, seconds and frames are plain binary here, not BCD as in Q:
// address 0 becomes 0, 0, 2, 0.
void PutAddress(std::vector<std::uint8_t>& out, int lba, bool msf) {
  if (msf) {
    const Msf time = MsfOfLba(lba);
    out.insert(out.end(), {0, static_cast<std::uint8_t>(time.minute), static_cast<std::uint8_t>(time.second),
                           static_cast<std::uint8_t>(time.frame)});
  } else {
    const auto value = static_cast<std::uint32_t>(lba);
    out.insert(out.end(), {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
  }
}

void PutTrackDescriptor(std::vector<std::uint8_t>& out, std::uint8_t control, int number, int lba, bool msf) {
  // The nibbles are the other way round than in Q: address type 1 is high and control low.
  out.insert(out.end(), {0, static_cast<std::uint8_t>(0x10 | control), static_cast<std::uint8_t>(number), 0});
  PutAddress(out, lba, msf);
}

// Eleven bytes a descriptor, with the last three holding an address or, for points A0 and A1, a
// track number.
void PutFullTocDescriptor(std::vector<std::uint8_t>& out, int session, std::uint8_t control, int point, int pmin, int psec,
                          int pframe) {
  out.insert(out.end(), {static_cast<std::uint8_t>(session), static_cast<std::uint8_t>(0x10 | control), 0,
                         static_cast<std::uint8_t>(point), 0, 0, 0, 0, static_cast<std::uint8_t>(pmin),
                         static_cast<std::uint8_t>(psec), static_cast<std::uint8_t>(pframe)});
}

void PutFullTocPoint(std::vector<std::uint8_t>& out, int session, std::uint8_t control, int point, int lba) {
  const Msf time = MsfOfLba(lba);
  PutFullTocDescriptor(out, session, control, point, time.minute, time.second, time.frame);
}

std::vector<std::uint8_t> TrackToc(const Disc& disc, bool msf, int start) {
  const std::vector<Track>& tracks = disc.Tracks();
  // The first two bytes are room for the length, which TocAnswer fills in.
  std::vector<std::uint8_t> out{0, 0, static_cast<std::uint8_t>(tracks.front().number),
                                static_cast<std::uint8_t>(tracks.back().number)};
  // Start 0xAA asks for the lead-out alone. A start past the last track gives an empty answer,
  // which ReadToc turns into an error.
  if (start != 0xAA && start > tracks.back().number) return {};
  for (const Track& track : tracks)
    if (start != 0xAA && track.number >= start) PutTrackDescriptor(out, track.Control(), track.number, track.Start(), msf);
  PutTrackDescriptor(out, tracks.back().Control(), 0xAA, disc.LeadOut(), msf);
  return out;
}

std::vector<std::uint8_t> SessionToc(const Disc& disc, bool msf) {
  const Session& last = disc.Sessions().back();
  const Track& first = disc.Tracks()[last.firstTrack];
  // Describes just the first track of the last session, with the number of that session in the
  // header.
  std::vector<std::uint8_t> out{0, 0, 1, static_cast<std::uint8_t>(last.number)};
  PutTrackDescriptor(out, first.Control(), first.number, first.Start(), msf);
  return out;
}

std::vector<std::uint8_t> FullToc(const Disc& disc, int start) {
  const std::vector<Session>& sessions = disc.Sessions();
  // In this format the start is a session number, not a track number.
  if (start > sessions.back().number) return {};
  std::vector<std::uint8_t> out{0, 0, static_cast<std::uint8_t>(sessions.front().number),
                                static_cast<std::uint8_t>(sessions.back().number)};
  const int discType = disc.IsXa() ? 0x20 : 0x00;
  for (const Session& session : sessions) {
    if (session.number < start) continue;
    const Track& first = disc.Tracks()[session.firstTrack];
    const Track& last = disc.Tracks()[session.lastTrack];
    // A0 carries the session's first track and the disc type, A1 its last track, A2 its lead-out
    // address; one point for each track follows.
    PutFullTocDescriptor(out, session.number, first.Control(), 0xA0, first.number, discType, 0);
    PutFullTocDescriptor(out, session.number, last.Control(), 0xA1, last.number, 0, 0);
    PutFullTocPoint(out, session.number, last.Control(), 0xA2, session.leadOut);
    for (int t = session.firstTrack; t <= session.lastTrack; ++t) {
      const Track& track = disc.Tracks()[t];
      PutFullTocPoint(out, session.number, track.Control(), track.number, track.Start());
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> TocAnswer(const Disc& disc, int format, bool msf, int start) {
  std::vector<std::uint8_t> out;
  if (format == 0) out = TrackToc(disc, msf, start);
  if (format == 1) out = SessionToc(disc, msf);
  if (format == 2) out = FullToc(disc, start);
  // Has to come before the length is written, as an empty answer has no bytes to hold it.
  if (out.empty()) return out;
  // The length does not count its own two bytes: one track in format 0 makes 4 + 8 + 8 = 20 bytes
  // and a length of 18.
  const std::size_t length = out.size() - 2;
  out[0] = static_cast<std::uint8_t>(length >> 8);
  out[1] = static_cast<std::uint8_t>(length);
  return out;
}

}  // namespace simdrive
