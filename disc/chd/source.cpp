/*
 * Serves reads of the BIN's bytes by placing each offset in a track, then in a frame of the
 * logical data, then in the hunk that holds it. Hunks are decoded ahead in a pipeline, and the
 * last one taken is kept for the pieces that follow. While a SHA-1 check is running, hunks also go
 * to it in strictly ascending order from 0; a read that skips ahead either pulls in the missed
 * hunks or ends the check, depending on how the source was opened.
 */
#include "disc/chd/source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/console.h"

namespace {

constexpr std::int64_t FramesPerSecond = 75;
// The hunks copied for the SHA-1 check and waiting for it.
constexpr std::size_t CheckMemory = 8 << 20;

// Audio samples are big-endian in a CHD and little-endian in a BIN: byte
// `i` of a sector is byte `i ^ 1` of its frame. `at` is the first byte's
// place in the sector, whose data begins at `sector`.
void CopySwappingSamples(std::uint8_t* out, const std::uint8_t* sector, std::uint32_t at, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) out[i] = sector[(at + i) ^ 1];
}

}  // namespace

// The decode function holds a plain pointer to the file, so file_ must be set up before pipeline_
// and outlive it; the order of the members in the class sees to both.
ChdSource::ChdSource(std::unique_ptr<ChdFile> file, std::string name, bool wholeDisc)
    : file_(std::move(file)),
      name_(std::move(name)),
      wholeDisc_(wholeDisc),
      pipeline_(
          file_->HunkCount(), file_->HunkBytes(),
          [file = file_.get()](std::uint64_t index, std::span<std::uint8_t> out) {
            return file->DecodeHunk(static_cast<std::uint32_t>(index), out);
          },
          WorkerThreadCount()) {
  for (const ChdTrack& track : file_->Tracks()) {
    starts_.push_back(size_);
    size_ += static_cast<std::uint64_t>(track.Frames) * track.DataSize;
  }
  starts_.push_back(size_);
  // PlaceOf needs an offset below size_: at size_ itself its search would land one past the last
  // track.
  if (size_ > 0) lastDataHunk_ = PlaceOf(size_ - 1).logical / file_->HunkBytes();
  if (file_->RecordsRawSha1()) check_ = std::make_unique<DataCheck>(*file_);
}

ChdSource::DataCheck::DataCheck(const ChdFile& file)
    : digest(file),
      hasher([this](std::span<const std::uint8_t> hunk) { digest.AddHunk(hunk); }, file.HunkBytes(), CheckMemory) {}

ChdSource::Place ChdSource::PlaceOf(std::uint64_t offset) const {
  // The last start at or below the offset wins, so tracks without sectors are stepped over: with
  // starts 0, 2352, 2352, 4704 the offset 2352 falls in the third track.
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto t = static_cast<std::size_t>(next - starts_.begin() - 1);
  const ChdTrack& track = file_->Tracks()[t];
  const std::uint64_t inTrack = offset - starts_[t];
  const std::uint64_t frame = static_cast<std::uint64_t>(track.FirstFrame) + inTrack / track.DataSize;
  const auto inSector = static_cast<std::uint32_t>(inTrack % track.DataSize);
  return {frame * ChdFile::FrameBytes + inSector, inSector, track.DataSize - inSector, track.Type == "AUDIO"};
}

std::size_t ChdSource::ReadAt(void* destination, std::size_t length, std::uint64_t offset) {
  auto* out = static_cast<std::uint8_t*>(destination);
  const std::uint32_t hunkBytes = file_->HunkBytes();
  std::size_t done = 0;
  while (done < length && offset + done < size_) {
    const Place place = PlaceOf(offset + done);
    const auto inHunk = static_cast<std::uint32_t>(place.logical % hunkBytes);
    const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, place.sectorRest));
    // A hunk holds whole frames, so the sector lies in one hunk.
    const std::uint8_t* data = HunkData(place.logical / hunkBytes) + inHunk;
    if (place.audio)
      CopySwappingSamples(out + done, data - place.inSector, place.inSector, piece);
    else
      std::memcpy(out + done, data, piece);
    done += piece;
  }
  return done;
}

void ChdSource::ReadAheadTo(std::uint64_t end) {
  if (end == 0 || size_ == 0) return;
  pipeline_.DecodeAheadThrough(PlaceOf(std::min(end, size_) - 1).logical / file_->HunkBytes());
}

const std::uint8_t* ChdSource::HunkData(std::uint64_t hunk) {
  if (hunk == current_) return currentData_;
  if (check_ && hunk > nextChecked_) {
    if (wholeDisc_)
      CheckThrough(hunk - 1);
    else
      check_.reset();  // a hunk is passed over: the data cannot be checked
  }
  const std::uint8_t* data = TakeHunk(hunk);
  if (check_ && hunk == nextChecked_) {
    CheckHunk(hunk, data);
    // The padding frames after the last sector are checked with it.
    if (hunk == lastDataHunk_ && check_) {
      // The bytes of the first take are not relied on past further takes, so the hunk is taken
      // again afterwards. If it was the last hunk of the file, CheckHunk has already dropped
      // check_ and this step is skipped.
      CheckThrough(file_->HunkCount() - 1);
      data = TakeHunk(hunk);
    }
  }
  current_ = hunk;
  currentData_ = data;
  return data;
}

const std::uint8_t* ChdSource::TakeHunk(std::uint64_t hunk) {
  // Forgets the kept hunk before the pipeline is asked for another, so that HunkData cannot give
  // out its old pointer after CheckThrough has taken hunks in between.
  current_ = UINT64_MAX;
  const HunkPipeline::Hunk taken = pipeline_.Take(hunk);
  if (!taken.problem.empty())
    Fatal("\nError in CHD image!  %s: %s (disc time %s).\n", name_.c_str(), taken.problem.c_str(),
          DiscTimeOf(hunk).c_str());
  return taken.data;
}

void ChdSource::CheckThrough(std::uint64_t last) {
  while (check_ && nextChecked_ <= last) CheckHunk(nextChecked_, TakeHunk(nextChecked_));
}

void ChdSource::CheckHunk(std::uint64_t hunk, const std::uint8_t* data) {
  check_->hasher.Hand(std::span(data, file_->HunkBytes()));
  nextChecked_ = hunk + 1;
  if (nextChecked_ < file_->HunkCount()) return;
  // The hasher feeds the digest, so it must finish before the verdict is asked for.
  check_->hasher.Finish();
  const std::string verdict = check_->digest.Verdict();
  check_.reset();
  if (!verdict.empty()) Fatal("\nError in CHD image!  %s: %s.\n", name_.c_str(), verdict.c_str());
}

std::string ChdSource::DiscTimeOf(std::uint64_t hunk) const {
  const std::uint64_t frame = hunk * file_->HunkBytes() / ChdFile::FrameBytes;
  std::int64_t sector = 0;  // in the BIN
  for (const ChdTrack& track : file_->Tracks()) {
    const auto first = static_cast<std::uint64_t>(track.FirstFrame);
    if (frame < first + static_cast<std::uint64_t>(track.Frames)) {
      // A hunk that begins in padding counts as the next track's first sector: with track 1 of
      // 1001 frames and track 2 at frame 1004, frame 1002 gives sector 1001, which is 00:13:26.
      sector += static_cast<std::int64_t>(frame > first ? frame - first : 0);
      break;
    }
    sector += track.Frames;
  }
  char time[32];
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", static_cast<long long>(sector / (60 * FramesPerSecond)),
                static_cast<long long>(sector / FramesPerSecond % 60), static_cast<long long>(sector % FramesPerSecond));
  return time;
}
