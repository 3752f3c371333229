/*
 * Turns lists of processor numbers into ranges and the ranges into text, where a hyphen joins the
 * two inclusive ends of a run and a blank separates runs.
 */
#include "audit/interval_set.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

std::string interval_set(const std::vector<std::int32_t>& processors) {
  std::string text;
  append_interval_set(text, processor_ranges(processors));
  return text;
}

TEST(IntervalSet, RunsOfConsecutiveProcessors) {
  EXPECT_EQ(interval_set({}), "");
  EXPECT_EQ(interval_set({4}), "4");
  EXPECT_EQ(interval_set({1, 2, 3, 5, 7}), "1-3 5 7");
  EXPECT_EQ(interval_set({7, 3, 1, 2, 5}), "1-3 5 7");  // in any order
  EXPECT_EQ(interval_set({2, 2, 1, 3, 3}), "1-3");      // repeated numbers count once
  EXPECT_EQ(interval_set({0, 9, 10, 11, 20, 19}), "0 9-11 19-20");
  // Both ends of the 32-bit range: stepping past the last number here would overflow.
  EXPECT_EQ(interval_set({2147483646, 2147483647, -2147483648}), "-2147483648 2147483646-2147483647");
}

}  // namespace
}  // namespace tessivo
