// Blocks of bytes handed, in order, to a routine that runs on a thread of
// its own (a checksum over a whole image, say), so that the reader does not
// wait for it. Each block is copied; at most a few wait their turn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class BackgroundConsumer {
 public:
  using Consumer = std::function<void(std::span<const std::uint8_t> block)>;

  // Blocks of up to `blockBytes`; the copies waiting take at most `memory`
  // bytes (at least two blocks).
  BackgroundConsumer(Consumer consume, std::size_t blockBytes, std::size_t memory);
  // Waits for the blocks handed over to be consumed.
  ~BackgroundConsumer();
  BackgroundConsumer(const BackgroundConsumer&) = delete;
  BackgroundConsumer& operator=(const BackgroundConsumer&) = delete;

  // Copies `block` for the routine; waits while every copy is in use.
  void Hand(std::span<const std::uint8_t> block);
  // Waits until the routine has consumed every block handed over.
  void Finish();

 private:
  void Loop();

  const Consumer consume_;
  std::vector<std::vector<std::uint8_t>> copies_;
  std::vector<std::size_t> lengths_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Copies [taken_, handed_) (counted since the start, modulo the copies)
  // wait for the routine, or are in its hands.
  std::uint64_t handed_ = 0, taken_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};
