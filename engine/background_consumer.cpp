/*
 * Passes blocks to a thread through a ring of copies. Hand fills the copy at handed_ and Loop
 * consumes the one at taken_; both counters only grow, and their difference is the number of
 * copies in use. One condition variable serves all waits, hence notify_all.
 */
#include "engine/background_consumer.h"

#include <algorithm>
#include <cstring>

// thread_ is the last member, so Loop starts when all it uses exists. With blocks of 300 bytes, a
// memory of 1000 gives 3 copies and one of 100 the least, 2.
BackgroundConsumer::BackgroundConsumer(Consumer consume, std::size_t blockBytes, std::size_t memory)
    : consume_(std::move(consume)),
      copies_(std::max<std::size_t>(2, memory / std::max<std::size_t>(blockBytes, 1)),
              std::vector<std::uint8_t>(blockBytes)),
      lengths_(copies_.size()),
      thread_([this] { Loop(); }) {}

BackgroundConsumer::~BackgroundConsumer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// One caller at a time: two could pick the same copy while the lock is released.
void BackgroundConsumer::Hand(std::span<const std::uint8_t> block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return handed_ - taken_ < copies_.size(); });
  const std::size_t copy = handed_ % copies_.size();
  lock.unlock();
  // The routine does not touch this copy until handed_ counts it.
  const std::size_t length = std::min(block.size(), copies_[copy].size());
  std::memcpy(copies_[copy].data(), block.data(), length);
  lengths_[copy] = length;
  lock.lock();
  ++handed_;
  changed_.notify_all();
}

void BackgroundConsumer::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return taken_ == handed_; });
}

void BackgroundConsumer::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_ > taken_ || stopping_; });
    if (handed_ == taken_) return;  // stopping, with nothing left
    const std::size_t copy = taken_ % copies_.size();
    lock.unlock();
    consume_(std::span(copies_[copy].data(), lengths_[copy]));
    lock.lock();
    // Counted only after the routine returns, so that Hand cannot overwrite the copy in use and
    // Finish waits for the work itself.
    ++taken_;
    changed_.notify_all();
  }
}
