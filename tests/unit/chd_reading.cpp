/*
 * Opens a CHD and catches the exit that a refusal throws, or decodes an open one into a verdict or
 * plain bytes. The decoding helpers walk the hunks in ascending order. BinOfTracks cuts its frames
 * from the result of LogicalData, where a hunk that fails to decode has already failed the running
 * test.
 */
#include "tests/unit/chd_reading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/console.h"
#include "disc/chd/format.h"

std::optional<ChdRefusal> RefusalOfChd(const std::string& path) {
  testing::internal::CaptureStdout();
  try {
    const ChdFile chd(path);
  } catch (const ProgramExit& exit) {
    return ChdRefusal{exit.status, testing::internal::GetCapturedStdout()};
  }
  // The text is dropped, but the capture has to be ended: gtest allows only one at a time.
  testing::internal::GetCapturedStdout();
  return std::nullopt;
}

std::string DecodeEveryHunk(const ChdFile& chd) {
  std::vector<std::uint8_t> hunk(chd.HunkBytes());
  ChdRawDataCheck check(chd);
  for (std::uint32_t h = 0; h < chd.HunkCount(); ++h) {
    const std::string problem = chd.DecodeHunk(h, hunk);
    if (!problem.empty()) return problem;
    check.AddHunk(hunk);
  }
  return check.Verdict();
}

Bytes LogicalData(const ChdFile& chd) {
  Bytes data(std::size_t{chd.HunkCount()} * chd.HunkBytes());
  for (std::uint32_t h = 0; h < chd.HunkCount(); ++h) {
    const std::string problem =
        chd.DecodeHunk(h, std::span(data).subspan(std::size_t{h} * chd.HunkBytes(), chd.HunkBytes()));
    EXPECT_EQ(problem, "");
  }
  // The last hunk may reach past the logical size; its padding is cut off here.
  data.resize(static_cast<std::size_t>(chd.LogicalBytes()));
  return data;
}

Bytes BinOfTracks(const ChdFile& chd) {
  const Bytes data = LogicalData(chd);
  Bytes bin;
  for (const ChdTrack& track : chd.Tracks())
    for (std::int64_t f = 0; f < track.Frames; ++f) {
      const std::size_t at = static_cast<std::size_t>(track.FirstFrame + f) * ChdFile::FrameBytes;
      const std::size_t start = bin.size();
      bin.insert(bin.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + track.DataSize));
      // Swaps the bytes of each 16-bit sample, from `start` on, so that earlier frames are not
      // swapped back: 12 34 becomes 34 12.
      if (track.Type == "AUDIO")
        for (std::size_t i = start; i + 1 < bin.size(); i += 2) std::swap(bin[i], bin[i + 1]);
    }
  return bin;
}
