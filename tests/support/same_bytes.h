// Comparing files and byte strings so that a failure says where they part:
// the first differing byte and the lengths, not the first bytes of each.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

// Success when `actual` equals `expected`; otherwise the offset of the first
// byte that differs (or where the shorter one ends) and both lengths.
testing::AssertionResult SameBytes(const char* actualText, const char* expectedText, const Bytes& actual,
                                   const Bytes& expected);

#define EXPECT_SAME_BYTES(actual, expected) EXPECT_PRED_FORMAT2(SameBytes, actual, expected)
