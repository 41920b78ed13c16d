// The CHD samples of the format notes beside the project
// (SORVELA_SHARED_SAMPLES/chd), which some CHD tests read and others make
// their discs from: a checkout without them skips those tests, as the other
// tests of shared samples do.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#define SKIP_WITHOUT_CHD_SAMPLES()                                                          \
  if (!std::filesystem::exists(std::string(SORVELA_SHARED_SAMPLES) + "/chd/av_cdfl.chd")) \
  GTEST_SKIP() << "no CHD samples at " SORVELA_SHARED_SAMPLES "/chd"

// A CHD of the samples (vcd11_default.chd, vcd11_cdzl.chd, av_cdfl.chd).
inline std::string SampleChd(const std::string& name) { return std::string(SORVELA_SHARED_SAMPLES) + "/chd/" + name; }
