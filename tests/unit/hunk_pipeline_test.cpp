// The pipeline that decodes a compressed image's hunks on worker threads:
// every hunk comes out with its own bytes whatever the order of the reads
// and the number of workers, no hunk past the read-ahead limit is decoded,
// a hunk that fails says so, the hunks in flight stay within the memory
// limit; and the reads go back to the input file when a run ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/program.h"
#include "base/run_settings.h"
#include "engine/hunk_pipeline.h"
#include "engine/sector_source.h"

namespace {

constexpr std::uint32_t HunkBytes = 64;

// What a hunk decodes to: its number in every byte, plus the byte's place.
std::uint8_t ByteOf(std::uint64_t hunk, std::size_t at) { return static_cast<std::uint8_t>(hunk * 7 + at); }

// A decoder that records the hunks it was asked for; hunk `failing` fails.
struct Recorder {
  std::mutex mutex;
  std::multiset<std::uint64_t> decoded;
  std::uint64_t failing = UINT64_MAX;

  HunkPipeline::Decoder Decoder() {
    return [this](std::uint64_t index, std::span<std::uint8_t> out) -> std::string {
      {
        std::lock_guard<std::mutex> lock(mutex);
        decoded.insert(index);
      }
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = ByteOf(index, i);
      return index == failing ? "hunk " + std::to_string(index) + " fails its CRC" : "";
    };
  }
  std::uint64_t Highest() {
    std::lock_guard<std::mutex> lock(mutex);
    return decoded.empty() ? 0 : *decoded.rbegin();
  }
};

void ExpectHunk(HunkPipeline& pipeline, std::uint64_t index) {
  const HunkPipeline::Hunk hunk = pipeline.Take(index);
  ASSERT_EQ(hunk.problem, "") << index;
  for (std::size_t i = 0; i < HunkBytes; ++i) ASSERT_EQ(hunk.data[i], ByteOf(index, i)) << index << " byte " << i;
}

class HunkPipelineWorkers : public testing::TestWithParam<int> {};

TEST_P(HunkPipelineWorkers, EveryHunkComesOutWithItsOwnBytes) {
  Recorder recorder;
  HunkPipeline pipeline(500, HunkBytes, recorder.Decoder(), GetParam());
  for (std::uint64_t h = 0; h < 500; ++h) ExpectHunk(pipeline, h);
}

// Steps back (a search that found its stream), skips ahead, steps back far.
TEST_P(HunkPipelineWorkers, ReadsThatJumpGetTheRightHunks) {
  Recorder recorder;
  HunkPipeline pipeline(1000, HunkBytes, recorder.Decoder(), GetParam());
  for (const std::uint64_t h : {0, 1, 2, 40, 41, 39, 38, 200, 201, 5, 999, 998, 0, 500})
    ExpectHunk(pipeline, h);
}

INSTANTIATE_TEST_SUITE_P(Workers, HunkPipelineWorkers, testing::Values(1, 2, 8));

TEST(HunkPipeline, DecodesNothingAheadPastTheLimit) {
  Recorder recorder;
  HunkPipeline pipeline(1000, HunkBytes, recorder.Decoder(), 4);
  pipeline.DecodeAheadThrough(20);
  for (std::uint64_t h = 10; h <= 20; ++h) ExpectHunk(pipeline, h);
  EXPECT_EQ(recorder.Highest(), 20u);
  // A hunk asked for past the limit is still decoded, and none after it.
  ExpectHunk(pipeline, 30);
  EXPECT_EQ(recorder.Highest(), 30u);
}

TEST(HunkPipeline, DecodesAheadOfTheReads) {
  Recorder recorder;
  HunkPipeline pipeline(1000, HunkBytes, recorder.Decoder(), 4);
  ExpectHunk(pipeline, 0);
  // The workers go on while the reader waits for nothing.
  for (int tries = 0; tries < 1000 && recorder.Highest() < 4; ++tries) std::this_thread::yield();
  ExpectHunk(pipeline, 1);
  EXPECT_GE(recorder.Highest() + 1, 2u);
}

// Reads that step back three hunks after each one find them still decoded:
// no hunk is decoded twice.
TEST(HunkPipeline, HunksJustReadAreKeptForAReadThatStepsBack) {
  Recorder recorder;
  HunkPipeline pipeline(1000, HunkBytes, recorder.Decoder(), 4);
  for (std::uint64_t h = 0; h <= 100; ++h) {
    ExpectHunk(pipeline, h);
    if (h >= 3) ExpectHunk(pipeline, h - 3);
  }
  std::lock_guard<std::mutex> lock(recorder.mutex);
  for (std::uint64_t h = 0; h <= 100; ++h) EXPECT_EQ(recorder.decoded.count(h), 1u) << "hunk " << h << " decoded again";
}

TEST(HunkPipeline, AFailedHunkSaysWhatWentWrong) {
  Recorder recorder;
  recorder.failing = 7;
  HunkPipeline pipeline(20, HunkBytes, recorder.Decoder(), 3);
  for (std::uint64_t h = 0; h < 7; ++h) ExpectHunk(pipeline, h);
  EXPECT_EQ(pipeline.Take(7).problem, "hunk 7 fails its CRC");
  ExpectHunk(pipeline, 8);
}

TEST(HunkPipeline, HunksInFlightStayUnderTheMemoryLimit) {
  Recorder recorder;
  constexpr std::uint32_t Large = 1 << 20;
  std::atomic<int> inFlight = 0, most = 0;
  HunkPipeline pipeline(
      400, Large,
      [&](std::uint64_t index, std::span<std::uint8_t> out) -> std::string {
        most = std::max(most.load(), ++inFlight);
        out[0] = static_cast<std::uint8_t>(index);
        --inFlight;
        return "";
      },
      64);
  for (std::uint64_t h = 0; h < 400; ++h) ASSERT_EQ(pipeline.Take(h).data[0], static_cast<std::uint8_t>(h));
  EXPECT_LE(static_cast<std::uint64_t>(most.load()) * Large, HunkPipeline::MemoryLimit);
}

// Which hunk each buffer is written for, and the buffer the reader holds
// (from one Take to the next): a decoder given a buffer that another decoder
// still writes, or that the reader holds, is a clash, recorded.
struct Ownership {
  std::mutex mutex;
  std::map<const std::uint8_t*, std::uint64_t> writing;
  const std::uint8_t* held = nullptr;
  std::uint64_t heldHunk = 0;
  std::vector<std::string> clashes;

  void Begin(std::uint64_t index, std::span<std::uint8_t> out) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto [at, isNew] = writing.emplace(out.data(), index);
    if (!isNew) clashes.push_back("hunk " + std::to_string(index) + " given the buffer hunk " + std::to_string(at->second) + " is written into");
    if (out.data() == held)
      clashes.push_back("hunk " + std::to_string(index) + " given the buffer of hunk " + std::to_string(heldHunk) + ", which the reader holds");
  }
  void End(std::uint64_t index, std::span<std::uint8_t> out) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto at = writing.find(out.data());
    if (at != writing.end() && at->second == index) writing.erase(at);
  }
  // Takes hunk `index` and holds its buffer until the next Take.
  void Take(HunkPipeline& pipeline, std::uint64_t index) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      held = nullptr;
    }
    const HunkPipeline::Hunk hunk = pipeline.Take(index);
    {
      std::lock_guard<std::mutex> lock(mutex);
      held = hunk.data;
      heldHunk = index;
    }
    ASSERT_EQ(hunk.problem, "") << index;
    for (std::size_t i = 0; i < HunkBytes; ++i) ASSERT_EQ(hunk.data[i], ByteOf(index, i)) << index << " byte " << i;
  }
  std::vector<std::string> Clashes() {
    std::lock_guard<std::mutex> lock(mutex);
    return clashes;
  }
};

void Fill(std::uint64_t index, std::span<std::uint8_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = ByteOf(index, i);
    if (i % 16 == 0) std::this_thread::yield();  // a decoder takes its time, byte by byte
  }
}

// Hunk 1 is held in its decoder while the reader reads on past it: the ring
// comes round to hunk 1's buffer, which must not go to a later hunk while
// hunk 1 is written into it. Hunk 1 is let go at the end, or once the reader
// has waited a while (for the decoding of hunk 1, the only one the pipeline
// may then wait for).
TEST(HunkPipeline, ABufferStillWrittenGoesToNoOtherHunk) {
  Ownership owners;
  std::mutex mutex;
  std::condition_variable changed;
  bool letGo = false;
  std::atomic<std::int64_t> waitingSince{-1};  // in milliseconds of the steady clock; -1 not waiting
  const auto now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  constexpr std::uint64_t Hunks = 400;
  HunkPipeline pipeline(
      Hunks, HunkBytes,
      [&](std::uint64_t index, std::span<std::uint8_t> out) -> std::string {
        owners.Begin(index, out);
        if (index == 1) {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return letGo; });
        }
        Fill(index, out);
        owners.End(index, out);
        return "";
      },
      8);
  const auto letHunk1Go = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    letGo = true;
    changed.notify_all();
  };
  std::atomic<bool> done = false;
  std::thread watchdog([&] {
    while (!done) {
      const std::int64_t since = waitingSince;
      if (since >= 0 && now() - since > 300) letHunk1Go();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  owners.Take(pipeline, 0);
  for (std::uint64_t h = 2; h < Hunks && !testing::Test::HasFatalFailure(); ++h) {
    waitingSince = now();
    owners.Take(pipeline, h);
    waitingSince = -1;
  }
  letHunk1Go();
  done = true;
  watchdog.join();
  EXPECT_EQ(owners.Clashes(), std::vector<std::string>{});
}

// Many hunks, many workers, reads that step back and skip ahead: no decoder
// is ever given a buffer that another writes or that the reader holds.
TEST_P(HunkPipelineWorkers, NoBufferIsWrittenForTwoHunksAtOnce) {
  Ownership owners;
  constexpr std::uint64_t Hunks = 3000;
  HunkPipeline pipeline(
      Hunks, HunkBytes,
      [&](std::uint64_t index, std::span<std::uint8_t> out) -> std::string {
        owners.Begin(index, out);
        Fill(index, out);
        owners.End(index, out);
        return "";
      },
      GetParam() * 2);
  std::uint64_t h = 0;
  for (std::uint64_t step = 0; h < Hunks && !testing::Test::HasFatalFailure(); ++step) {
    owners.Take(pipeline, h);
    // Mostly on, now and then back one or two, or ahead past a few.
    h = step % 17 == 5 && h > 2 ? h - 2 : step % 23 == 7 ? h + 5 : h + 1;
  }
  EXPECT_EQ(owners.Clashes(), std::vector<std::string>{});
}

// Large hunks take fewer workers, whose decoders hold several hunks each;
// small hunks as many as asked; never more workers than hunks.
TEST(HunkPipeline, WorkersAsTheMemoryAllows) {
  EXPECT_EQ(HunkPipeline::WorkersFor(15, 40000, 19584), 15);
  EXPECT_EQ(HunkPipeline::WorkersFor(64, 100, 1047744), 8);
  EXPECT_EQ(HunkPipeline::WorkersFor(4, 100, 1047744), 4);
  EXPECT_EQ(HunkPipeline::WorkersFor(15, 3, 19584), 3);
  EXPECT_EQ(HunkPipeline::WorkersFor(0, 10, 19584), 1);
}

// A source that makes bytes of its own.
class Made final : public SectorSource {
 public:
  std::size_t ReadAt(void*, std::size_t, std::uint64_t) override { return 0; }
  std::uint64_t Size() override { return 0; }
  void ReadAheadTo(std::uint64_t) override {}
  const ByteStream* File() const override { return nullptr; }
};

TEST(SectorSource, TheReadsGoBackToTheInputFileWhenARunEnds) {
  Made made;
  EXPECT_EQ(InputSource().File(), &InputStream);
  UseInputSource(&made);
  EXPECT_EQ(InputSource().File(), nullptr);
  ResetRunState();
  EXPECT_EQ(InputSource().File(), &InputStream);
}

}  // namespace
