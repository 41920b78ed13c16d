// The hunks of a compressed image, decoded on worker threads ahead of the
// reads and handed over in order. It knows no format: a source gives it the
// routine that decodes one hunk, and every compressed layout shares it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

// The worker threads a pipeline starts: SORVELA_THREADS when it is set to a
// number from 1 on (for benchmarks), else one per core of the machine.
int WorkerThreadCount();

class HunkPipeline {
 public:
  // Decodes hunk `index` into `out` (a hunk long): "" or what went wrong.
  // Called on the worker threads, several at once.
  using Decoder = std::function<std::string(std::uint64_t index, std::span<std::uint8_t> out)>;

  // The decoded hunks in flight take at most this much memory, whatever the
  // hunk size; and the workers' own (a decoder holds about three hunks'
  // worth: its input, its dictionary, its output) about as much again.
  static constexpr std::uint64_t MemoryLimit = 16 << 20;
  static constexpr std::uint64_t WorkerMemory = 24 << 20;
  static constexpr std::uint64_t HunksPerWorker = 3;

  // The workers a pipeline of hunks of `hunkBytes` starts when `asked` for.
  static int WorkersFor(int asked, std::uint64_t hunkCount, std::uint32_t hunkBytes);

  HunkPipeline(std::uint64_t hunkCount, std::uint32_t hunkBytes, Decoder decoder, int workers);
  ~HunkPipeline();
  HunkPipeline(const HunkPipeline&) = delete;
  HunkPipeline& operator=(const HunkPipeline&) = delete;

  // The reads that follow need no hunk past `last`: none is decoded ahead
  // beyond it (one asked for still is).
  void DecodeAheadThrough(std::uint64_t last);

  struct Hunk {
    const std::uint8_t* data = nullptr;  // a hunk long, valid until the next Take
    std::string problem;                 // not empty: the hunk did not decode
  };
  // Hunk `index`, waiting for its decoding. The hunks after it are decoded
  // ahead, a bounded number at a time; a few before it are kept for reads
  // that step back. Any other hunk asked for starts the decoding anew there.
  Hunk Take(std::uint64_t index);

 private:
  enum class SlotState { Free, Queued, Decoding, Ready };
  struct Slot {
    std::vector<std::uint8_t> bytes;
    SlotState state = SlotState::Free;
    std::string problem;
  };
  Slot& SlotOf(std::uint64_t index) { return slots_[index % slots_.size()]; }
  void StartWorkers();
  void WorkerLoop();
  // Forgets every hunk and starts the window at `index` once no worker
  // writes into a slot any more.
  void RestartAt(std::uint64_t index, std::unique_lock<std::mutex>& lock);
  // Drops the hunks too far behind `index` and queues those ahead of it.
  void MoveWindowTo(std::uint64_t index);

  const std::uint64_t hunkCount_;
  const std::uint32_t hunkBytes_;
  const Decoder decoder_;
  const int workerCount_;
  std::vector<Slot> slots_;
  std::uint64_t keptBehind_;
  std::vector<std::thread> workers_;

  std::mutex mutex_;
  std::condition_variable queued_;   // workers wait for hunks to decode
  std::condition_variable decoded_;  // the reader waits for a hunk
  // The window: hunks [low_, high_) are queued, decoding or decoded; the
  // workers take them in order from next_.
  std::uint64_t low_ = 0, high_ = 0, next_ = 0;
  std::uint64_t aheadLimit_;  // the last hunk that may be decoded ahead
  static constexpr std::uint64_t NoHunk = UINT64_MAX;
  std::uint64_t waitingFor_ = NoHunk;  // the hunk the reader waits for
  bool restarting_ = false;            // the reader waits for every worker
  bool stopping_ = false;
};
