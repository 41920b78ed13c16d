#include "engine/hunk_pipeline.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// More hunks queued than workers keeps each of them busy while the reader
// takes the hunks in turn; and a few workers sharing a CPU with the reader
// take turns with it seldom, a batch of hunks at a time.
constexpr std::uint64_t QueuedPerWorker = 2;
constexpr std::uint64_t LeastQueued = 16;

// A positive decimal number, or 0.
int ThreadCountOf(std::string_view text) {
  int count = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || count > 9999) return 0;
    count = count * 10 + (c - '0');
  }
  return count;
}

}  // namespace

int WorkerThreadCount() {
  const char* asked = std::getenv("SORVELA_THREADS");
  const int count = asked != nullptr ? ThreadCountOf(asked) : 0;
  if (count > 0) return count;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

HunkPipeline::HunkPipeline(std::uint64_t hunkCount, std::uint32_t hunkBytes, Decoder decoder, int workers)
    : hunkCount_(hunkCount),
      hunkBytes_(hunkBytes),
      decoder_(std::move(decoder)),
      workerCount_(WorkersFor(workers, hunkCount, hunkBytes)),
      aheadLimit_(hunkCount - 1) {
  const std::uint64_t ahead = std::max(LeastQueued, QueuedPerWorker * static_cast<std::uint64_t>(workerCount_));
  const std::uint64_t wanted = ahead + std::max<std::uint64_t>(2, ahead / 4);
  const std::uint64_t affordable = std::max<std::uint64_t>(2, MemoryLimit / hunkBytes);
  slots_.resize(static_cast<std::size_t>(std::min(wanted, affordable)));
  keptBehind_ = slots_.size() / 4;
}

int HunkPipeline::WorkersFor(int asked, std::uint64_t hunkCount, std::uint32_t hunkBytes) {
  const std::uint64_t affordable = WorkerMemory / (HunksPerWorker * std::max<std::uint32_t>(hunkBytes, 1));
  const std::uint64_t most = std::max<std::uint64_t>(1, std::min(affordable, hunkCount));
  return static_cast<int>(std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(asked, 1)), 1, most));
}

HunkPipeline::~HunkPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void HunkPipeline::DecodeAheadThrough(std::uint64_t last) {
  std::lock_guard<std::mutex> lock(mutex_);
  aheadLimit_ = std::min(last, hunkCount_ - 1);
}

HunkPipeline::Hunk HunkPipeline::Take(std::uint64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (workers_.empty()) StartWorkers();
  if (index < low_ || index >= high_) RestartAt(index, lock);
  MoveWindowTo(index);
  Slot& slot = SlotOf(index);
  waitingFor_ = index;
  decoded_.wait(lock, [&slot] { return slot.state == SlotState::Ready; });
  waitingFor_ = NoHunk;
  return {slot.bytes.data(), slot.problem};
}

void HunkPipeline::StartWorkers() {
  for (Slot& slot : slots_) slot.bytes.resize(hunkBytes_);
  for (int w = 0; w < workerCount_; ++w) workers_.emplace_back([this] { WorkerLoop(); });
}

void HunkPipeline::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || next_ < high_; });
    if (stopping_) return;
    const std::uint64_t index = next_++;
    Slot& slot = SlotOf(index);
    slot.state = SlotState::Decoding;
    lock.unlock();
    std::string problem;
    try {
      problem = decoder_(index, slot.bytes);
    } catch (...) {
      problem = "hunk " + std::to_string(index) + " could not be decoded";
    }
    lock.lock();
    slot.problem = std::move(problem);
    slot.state = SlotState::Ready;
    // Only the reader waits for a hunk, and only for one at a time.
    if (index == waitingFor_ || restarting_) decoded_.notify_one();
  }
}

void HunkPipeline::RestartAt(std::uint64_t index, std::unique_lock<std::mutex>& lock) {
  low_ = high_ = next_ = index;
  restarting_ = true;
  decoded_.wait(lock, [this] {
    return std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == SlotState::Decoding; });
  });
  restarting_ = false;
  for (Slot& slot : slots_) slot.state = SlotState::Free;
}

void HunkPipeline::MoveWindowTo(std::uint64_t index) {
  if (index > low_ + keptBehind_) low_ = index - keptBehind_;
  next_ = std::max(next_, low_);
  const std::uint64_t ringEnd = low_ + slots_.size();
  const std::uint64_t end = std::min({ringEnd, hunkCount_, std::max(index, aheadLimit_) + 1});
  // While the ring is what holds the decoding back, the workers are woken
  // for a batch of hunks, not for each one.
  if (high_ > index && end == ringEnd && ringEnd - high_ < slots_.size() / 4) return;
  bool queued = false;
  for (; high_ < end; ++high_) {
    Slot& slot = SlotOf(high_);
    // A worker still writes the hunk that had the slot before.
    if (slot.state == SlotState::Decoding) break;
    slot.state = SlotState::Queued;
    queued = true;
  }
  if (queued) queued_.notify_all();
}
