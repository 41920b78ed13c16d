// The blocks handed to a routine on its own thread: each reaches it whole
// and in order, and a block handed while every copy is in the routine's
// hands or waiting for it waits for a copy to come free, never overwriting
// one the routine has not done with.
#include "engine/background_consumer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t BlockBytes = 1000;

std::vector<std::uint8_t> Block(int number) { return std::vector<std::uint8_t>(BlockBytes, static_cast<std::uint8_t>(number)); }

// The routine holds on to the first block until it is let go, and records
// the number that each block it was given holds in every byte (-1 when its
// bytes differ).
struct HeldRoutine {
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, letGo = false;
  std::vector<int> seen;

  BackgroundConsumer::Consumer Routine() {
    return [this](std::span<const std::uint8_t> block) {
      std::unique_lock<std::mutex> lock(mutex);
      if (seen.empty()) {
        holding = true;
        changed.notify_all();
        changed.wait(lock, [this] { return letGo; });
      }
      int number = block.empty() ? -1 : block[0];
      for (std::uint8_t byte : block)
        if (byte != block[0]) number = -1;
      seen.push_back(number);
    };
  }
  void WaitUntilHolding() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return holding; });
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mutex);
    letGo = true;
    changed.notify_all();
  }
};

// Copies for 4 blocks: while the routine holds block 0, blocks 1 to 3 fill
// the other copies and block 4 must wait.
TEST(BackgroundConsumer, ABlockWaitsWhileEveryCopyIsTaken) {
  HeldRoutine held;
  std::vector<int> seen;
  {
    BackgroundConsumer consumer(held.Routine(), BlockBytes, 4 * BlockBytes);
    consumer.Hand(Block(0));
    held.WaitUntilHolding();
    for (int b = 1; b <= 3; ++b) consumer.Hand(Block(b));
    std::atomic<bool> handed = false;
    std::thread hander([&] {
      consumer.Hand(Block(4));
      handed = true;
    });
    // Nothing frees a copy while the routine holds block 0: a Hand that
    // returns in this time took a copy in use.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(handed) << "block 4 was copied while blocks 0 to 3 held every copy";
    held.LetGo();
    hander.join();
    for (int b = 5; b < 40; ++b) consumer.Hand(Block(b));
    consumer.Finish();
    std::lock_guard<std::mutex> lock(held.mutex);
    seen = held.seen;
  }
  std::vector<int> expected;
  for (int b = 0; b < 40; ++b) expected.push_back(b);
  EXPECT_EQ(seen, expected);
}

// Two copies, the least there are: a routine slower than the hands gets
// every block as it was handed.
TEST(BackgroundConsumer, ASlowRoutineGetsEveryBlockAsHanded) {
  std::vector<int> seen;
  {
    BackgroundConsumer consumer(
        [&](std::span<const std::uint8_t> block) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          int number = block[0];
          for (std::uint8_t byte : block)
            if (byte != block[0]) number = -1;
          seen.push_back(number);
        },
        BlockBytes, 1);
    for (int b = 0; b < 100; ++b) consumer.Hand(Block(b));
    consumer.Finish();
  }
  std::vector<int> expected;
  for (int b = 0; b < 100; ++b) expected.push_back(b);
  EXPECT_EQ(seen, expected);
}

}  // namespace
