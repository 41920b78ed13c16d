#include "disc/drive/image.h"

#include <memory>

#include "base/console.h"
#include "base/device_commands.h"
#include "base/run_settings.h"
#include "disc/drive/index_search.h"
#include "disc/drive/source.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"
#include "engine/sector_formats.h"

namespace {

// A session after the first begins behind the lead-out of the one before
// (90 seconds) and its own lead-in (60 seconds).
constexpr std::int64_t SessionGap = 6750 + 4500;
// The sectors after one whose Q does not read that stand in for it.
constexpr std::int64_t QNeighbours = 8;

DriveSource* OpenedSource() {
  return DiscFiles.empty() ? nullptr : dynamic_cast<DriveSource*>(DiscFiles.front().Source.get());
}

// A track as the disc lays it out: its pregap, index 1 and further index
// points, and the sector after its last.
struct DriveTrack {
  TocTrack toc;
  std::int64_t pregap = 0;
  std::int64_t end = 0;
  std::vector<IndexPoint> points;
};

std::int64_t LeadOutOf(const DiscToc& toc, int session) {
  for (const TocSession& s : toc.sessions)
    if (s.number == session) return s.leadOut;
  return toc.sessions.back().leadOut;
}

// Where each track's pregap begins: from sector 0 for the disc's first
// track when its index 1 lies later (the part of a hidden track a BIN
// holds), from Q for the others.
std::vector<DriveTrack> LayOutTracks(const DiscToc& toc, const QReader& readQ) {
  std::vector<DriveTrack> tracks;
  for (std::size_t t = 0; t < toc.tracks.size(); ++t) {
    const TocTrack& track = toc.tracks[t];
    DriveTrack laid{track, track.start, 0, {}};
    if (t == 0) {
      laid.pregap = std::min<std::int64_t>(0, track.start);
    } else if (toc.tracks[t - 1].session != track.session) {
      const std::int64_t sessionStart = LeadOutOf(toc, toc.tracks[t - 1].session) + SessionGap;
      laid.pregap = FindPregapStart(readQ, track.number, std::min(track.start, sessionStart), track.start);
    } else {
      laid.pregap = FindPregapStart(readQ, track.number, toc.tracks[t - 1].start + 1, track.start);
    }
    tracks.push_back(laid);
  }
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const bool lastOfSession = t + 1 == tracks.size() || tracks[t + 1].toc.session != tracks[t].toc.session;
    tracks[t].end = lastOfSession ? LeadOutOf(toc, tracks[t].toc.session) : tracks[t + 1].pregap;
    tracks[t].points = FindIndexPoints(readQ, tracks[t].toc.number, tracks[t].toc.start, tracks[t].end);
  }
  return tracks;
}

// The sector mode of a track: 0 for audio, else the mode byte of its first
// sector's header (2 when it does not read or says neither).
std::uint8_t ModeOfTrack(CdDrive& drive, const TocTrack& track) {
  if (!track.data) return 0;
  std::vector<std::uint8_t> sector(RawSectorBytes);
  if (!drive.ReadSectors(track.start, 1, sector).empty()) return 2;
  return sector[SectorModeOffset] == 1 ? 1 : 2;
}

// Appends the rows of the disc's tracks, the BIN offsets counting the
// sectors of each session from its first row on.
void AppendDriveRows(const LayoutRefusal& refuse, const std::vector<DriveTrack>& tracks,
                     std::vector<DriveExtent>& extents) {
  std::int64_t binStart = 0;  // the BIN sector of the session's first one
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const DriveTrack& track = tracks[t];
    if (t == 0 || tracks[t - 1].toc.session != track.toc.session) {
      if (!extents.empty()) binStart += extents.back().sectors;
      std::size_t last = t;
      while (last + 1 < tracks.size() && tracks[last + 1].toc.session == track.toc.session) ++last;
      extents.push_back({track.pregap, tracks[last].end - track.pregap});
    }
    const auto offsetOf = [&](std::int64_t sector) {
      return (binStart + sector - extents.back().firstSector) * std::int64_t{RawSectorBytes};
    };
    const RowFormat format{static_cast<std::int32_t>(RawSectorBytes), 0, static_cast<std::int16_t>(track.toc.session)};
    AppendTrackRows(refuse,
                    {.number = track.toc.number,
                     .sector0 = track.pregap,
                     .sector1 = track.toc.start,
                     .offset0 = offsetOf(track.pregap),
                     .offset1 = offsetOf(track.toc.start),
                     .end = offsetOf(track.end),
                     .format = format,
                     .entries = track.points},
                    false);
  }
}

}  // namespace

std::string OpenDiscDrive() {
  const DeviceKind kind = KindOfDevice(RunSettings.InputName);
  if (kind == DeviceKind::None) return "";
  if (kind == DeviceKind::OtherDevice) Fatal("%s is not a CD drive.\n\n", RunSettings.InputName.c_str());
  auto source = std::make_shared<DriveSource>(std::make_unique<CdDrive>(RunSettings.InputName));
  const std::string name = source->Drive().Name();
  DiscFiles.push_back({RunSettings.InputName, RunSettings.InputName, 0, source});
  return RunSettings.InputName + " (drive: " + (name.empty() ? "without a name" : name) + ")";
}

bool ReadsDiscDrive() { return OpenedSource() != nullptr; }

void ReadDriveDisc() {
  DriveSource& source = *OpenedSource();
  CdDrive& drive = source.Drive();
  const LayoutRefusal refuse("the disc", drive.Path());
  const DiscToc toc = drive.ReadTableOfContents();
  const bool mend = RunSettings.FixBlocks != 0;
  // Under -fix a sector whose Q does not read takes the position of the
  // next one that does: a boundary can then lie that far off.
  const QReader readQ = [&drive, mend](std::int64_t sector) {
    std::string reason;
    for (std::int64_t next = sector; next < sector + QNeighbours; ++next) {
      if (const std::optional<QPosition> q = drive.ReadQ(next, reason)) return QPosition{q->track, q->index, sector};
      if (!mend) break;
    }
    EndOnUnreadSector(drive.Path(), sector, reason);
  };
  const std::vector<DriveTrack> tracks = LayOutTracks(toc, readQ);
  std::vector<DriveExtent> extents;
  AppendDriveRows(refuse, tracks, extents);
  std::vector<DriveTrackMode> modes;
  for (const DriveTrack& track : tracks) modes.push_back({track.pregap, ModeOfTrack(drive, track.toc)});
  FinishImageRows(refuse, tracks.size() == 1 && modes.front().mode != 1);
  source.Describe(std::move(extents), std::move(modes), mend);
  DiscFiles.front().Size = source.Size();
}

void ReportUnreadDriveSectors() {
  DriveSource* source = OpenedSource();
  if (source == nullptr) return;
  const std::vector<std::int64_t> sectors = source->MendedSectors();
  if (sectors.empty()) return;
  Print("\xFE %zu sector%s could not be read: %s\n\n", sectors.size(), sectors.size() == 1 ? "" : "s",
        DescribeSectorRanges(sectors).c_str());
  RunSettings.SectorsMended = true;
}
