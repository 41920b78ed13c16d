#include "disc/chd/image.h"

#include <memory>
#include <vector>

#include "base/run_settings.h"
#include "disc/chd/container.h"
#include "disc/chd/source.h"
#include "disc/model/image_layout.h"
#include "disc/model/track_table.h"

namespace {

// The rows of one track, `sector` and `offset` its first sector's place in
// the BIN.
ImageTrack RowsOfTrack(const ChdTrack& track, std::int64_t sector, std::int64_t offset) {
  const std::int64_t size = track.DataSize;
  const std::int64_t pregap = track.PregapHeld ? track.Pregap : 0;
  return {.number = track.Number,
          .sector0 = sector,
          .sector1 = sector + pregap,
          .offset0 = offset,
          .offset1 = offset + pregap * size,
          .end = offset + track.Frames * size,
          .format = {static_cast<std::int32_t>(size), 0, 1},
          .entries = {}};
}

}  // namespace

void ReadChdImage() {
  const LayoutRefusal refuse("CHD image", RunSettings.InputName);
  // ChdFile takes hunks of whole frames only: a sector never spans two.
  auto file = std::make_unique<ChdFile>(RunSettings.InputName);
  std::int64_t sector = 0, offset = 0;
  for (const ChdTrack& track : file->Tracks()) {
    AppendTrackRows(refuse, RowsOfTrack(track, sector, offset), false);
    sector += track.Frames;
    offset += track.Frames * std::int64_t{track.DataSize};
  }
  const std::vector<ChdTrack>& tracks = file->Tracks();
  FinishImageRows(refuse, tracks.size() == 1 && !tracks.front().Type.starts_with("MODE1"));
  // Without -track## the conversion reads the whole disc.
  const bool wholeDisc = RunSettings.TrackOptionCount == 0;
  auto source = std::make_shared<ChdSource>(std::move(file), RunSettings.InputName, wholeDisc);
  DiscFiles.push_back({RunSettings.InputName, RunSettings.InputName, source->Size(), source});
}
