#include "occupancy/tree_occupancy.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "occupancy/list_occupancy.h"

namespace tessivo {
namespace {

using Answer = Conflict;

template <class T>
class OccupancyRows : public testing::Test {};
using Implementations = testing::Types<ListOccupancy, TreeOccupancy>;
TYPED_TEST_SUITE(OccupancyRows, Implementations);

struct InsertCase {
  std::int32_t start;
  std::int32_t finish;
  Answer conflict;
};

// Each row enters one interval into a processor holding [0,10) of task 1,
// [20,30) of task 2 and [40,50) of task 3, and names the task in conflict.
const InsertCase kThreeTaskRows[] = {
    {5, 8, 1},   {5, 25, 2},   {5, 45, 2},   {0, 25, 2},   {0, 5, 1},
    {15, 45, 2}, {20, 45, 2},  {25, 45, 3},  {-5, 45, 1},  {-5, 1, 1},
    {-5, 0, kNoConflict}, {10, 20, kNoConflict}, {30, 40, kNoConflict}, {50, 60, kNoConflict},
    {45, 46, 3},
};

TYPED_TEST(OccupancyRows, ConflictOwnerOfEveryRow) {
  for (const InsertCase& row : kThreeTaskRows) {
    TypeParam occupancy;
    ASSERT_EQ(occupancy.insert(1, 7, 0, 10), kNoConflict);
    ASSERT_EQ(occupancy.insert(2, 7, 20, 30), kNoConflict);
    ASSERT_EQ(occupancy.insert(3, 7, 40, 50), kNoConflict);
    EXPECT_EQ(occupancy.insert(9, 7, row.start, row.finish), row.conflict)
        << "[" << row.start << "," << row.finish << ")";
    // A refused interval leaves the list as it was; an entered one is there.
    EXPECT_EQ(occupancy.insert(9, 7, row.start, row.finish),
              row.conflict != kNoConflict ? row.conflict : Answer(9));
  }
}

TYPED_TEST(OccupancyRows, ProcessorsAreIndependentAndTaskZeroIsNamed) {
  TypeParam occupancy;
  EXPECT_EQ(occupancy.insert(0, 3, 0, 10), kNoConflict);
  EXPECT_EQ(occupancy.insert(1, 4, 0, 10), kNoConflict);
  EXPECT_EQ(occupancy.insert(2, 2000000000, 0, 10), kNoConflict);
  EXPECT_EQ(occupancy.insert(5, 3, 5, 6), Answer(0));
  EXPECT_EQ(occupancy.insert(5, 2000000000, 9, 12), Answer(2));
  EXPECT_EQ(occupancy.insert(5, 1999999999, 9, 12), kNoConflict);
}

// Feeds the same insertions to the list walk and to the fast structure and
// demands the same answer every time, from the fast structure's probe too.
class SameAnswers : public testing::Test {
 protected:
  void insert(std::int32_t owner, std::int32_t proc, std::int32_t start, std::int32_t finish) {
    const Answer probed = fast_.probe(proc, start, finish);
    const Answer expected = oracle_.insert(owner, proc, start, finish);
    const Answer actual = fast_.insert(owner, proc, start, finish);
    ++calls_;
    if ((expected != actual || probed != actual) && failures_++ < 5) {
      ADD_FAILURE() << "call " << calls_ << ": task " << owner << " on " << proc << " [" << start
                    << "," << finish << "): list walk " << describe(expected) << ", fast "
                    << describe(actual) << ", probe " << describe(probed);
    }
    if (expected == kNoConflict) ++entered_;
  }
  // Processors first to last in one insert_range, the oracle processor by
  // processor.
  void insert_range(std::int32_t owner, std::int32_t first, std::int32_t last,
                    std::int32_t start, std::int32_t finish) {
    Answer expected = kNoConflict;
    std::int64_t expected_count = 0;
    for (std::int32_t proc = first; proc <= last && expected == kNoConflict; ++proc) {
      expected = oracle_.insert(owner, proc, start, finish);
      if (expected == kNoConflict) ++expected_count;
    }
    Answer actual = 0;
    const std::int64_t count = fast_.insert_range(owner, first, last, start, finish, actual);
    calls_ += expected_count + (expected != kNoConflict ? 1 : 0);
    entered_ += expected_count;
    if ((expected != actual || expected_count != count) && failures_++ < 5) {
      ADD_FAILURE() << "range " << first << "-" << last << " of task " << owner << " [" << start
                    << "," << finish << "): list walk " << expected_count << " then "
                    << describe(expected) << ", fast " << count << " then " << describe(actual);
    }
  }
  static std::string describe(Answer answer) {
    return answer != kNoConflict ? "conflict with " + std::to_string(answer) : std::string("entered");
  }

  ListOccupancy oracle_;
  TreeOccupancy fast_;
  std::mt19937_64 random_{20261215};
  std::int64_t calls_ = 0;
  std::int64_t entered_ = 0;
  int failures_ = 0;
};

// Many processors, each fed a mix of patterns: random places, appends (with a
// gap, touching, or reaching back into the latest interval), and insertions in
// front of everything, with lengths from 1 up and many owners, task 0 among
// them.
TEST_F(SameAnswers, MixedPatternsOnManyProcessors) {
  constexpr std::int32_t kProcessors = 20000;
  std::vector<std::int32_t> latest(kProcessors, 0);
  std::vector<std::int32_t> earliest(kProcessors, 0);
  std::uniform_int_distribution<std::int32_t> any_proc(0, kProcessors - 1);
  std::uniform_int_distribution<std::int32_t> any_owner(0, 1000000);
  std::uniform_int_distribution<int> pattern(0, 9);
  std::geometric_distribution<std::int32_t> short_length(0.05);
  std::uniform_int_distribution<std::int32_t> gap(-3, 3);
  std::uniform_int_distribution<std::int32_t> anywhere(-1000, 2000);
  for (int k = 0; k < 2000000; ++k) {
    const std::int32_t proc = any_proc(random_);
    const std::int32_t length = 1 + short_length(random_);
    std::int32_t start;
    switch (pattern(random_)) {
      case 0: case 1: case 2: start = latest[proc] + gap(random_); break;
      case 3: start = earliest[proc] - length - gap(random_); break;
      default: start = anywhere(random_); break;
    }
    insert(any_owner(random_), proc, start, start + length);
    latest[proc] = std::max(latest[proc], start + length);
    earliest[proc] = std::min(earliest[proc], start);
  }
  EXPECT_EQ(failures_, 0);
  EXPECT_GT(entered_, calls_ / 5);  // both kinds of answer are well exercised
  EXPECT_GT(calls_ - entered_, calls_ / 5);
}

// Lines in time order, as ranges of processors, then lines out of time
// order: the in-order record answers the first part, the trees built from it
// the rest, starting in the middle of a range. Starts advance by less than the
// lengths, so ranges meet conflicts part way; some lines name a processor
// twice. The oracle enters a range processor by processor.
TEST_F(SameAnswers, RangesInTimeOrderThenOutOfOrder) {
  constexpr std::int32_t kProcessors = 3000;
  std::uniform_int_distribution<std::int32_t> any_proc(0, kProcessors - 1);
  std::uniform_int_distribution<std::int32_t> width(1, 64);
  std::uniform_int_distribution<std::int32_t> length(1, 400);
  std::uniform_int_distribution<std::int32_t> step(0, 3);
  std::int32_t time = 0;
  std::int32_t task = 0;
  const auto line = [&](std::int32_t start) {
    const std::int32_t first = any_proc(random_);
    const std::int32_t last = std::min(kProcessors - 1, first + width(random_) - 1);
    const std::int32_t finish = start + length(random_);
    ++task;
    insert_range(task, first, last, start, finish);
    if (step(random_) == 0) insert_range(task, (first + last) / 2, last, start, finish);
  };
  for (int k = 0; k < 20000; ++k) line(time += step(random_));
  std::uniform_int_distribution<std::int32_t> past(0, time);
  for (int k = 0; k < 3000; ++k) line(past(random_));
  EXPECT_EQ(failures_, 0);
  EXPECT_GT(calls_ - entered_, 10000);  // ranges that met a conflict
}

// The first interval out of time order comes to a probe, which builds the
// trees.
TEST_F(SameAnswers, OutOfOrderProbe) {
  for (std::int32_t k = 0; k < 100; ++k) insert_range(k, 0, 9, 10 * k, 10 * k + 5);
  insert(500, 3, 42, 47);
  insert(501, 3, 47, 50);
  EXPECT_EQ(failures_, 0);
}

// A record of short ranges outgrows the trees and makes way for them (2^20
// ranges of one processor each, in time order).
TEST_F(SameAnswers, ShortRangesMakeWayForTrees) {
  constexpr std::int32_t kProcessors = 40000;
  std::uniform_int_distribution<std::int32_t> any_proc(0, kProcessors - 1);
  for (std::int32_t k = 0; k < (1 << 20) + 50000; ++k) {
    const std::int32_t proc = any_proc(random_);
    insert_range(k, proc, proc, k, k + 30);
  }
  std::uniform_int_distribution<std::int32_t> past(0, 1 << 20);
  for (int k = 0; k < 20000; ++k) {
    const std::int32_t start = past(random_);
    insert(-1, any_proc(random_), start, start + 5);
  }
  EXPECT_EQ(failures_, 0);
}

// Deep trees: one processor filled in time order, one in reverse order, one in
// random order; then probes everywhere, including both edges of every gap.
TEST_F(SameAnswers, DeepTreesInEachOrder) {
  constexpr std::int32_t kIntervals = 40000;
  std::vector<std::int32_t> starts(kIntervals);
  for (std::int32_t k = 0; k < kIntervals; ++k) starts[k] = 10 * k;  // [10k, 10k+7)
  std::vector<std::int32_t> shuffled = starts;
  std::shuffle(shuffled.begin(), shuffled.end(), random_);
  for (std::int32_t k = 0; k < kIntervals; ++k) {
    insert(k + 1, 0, starts[k], starts[k] + 7);
    insert(k + 1, 1, starts[kIntervals - 1 - k], starts[kIntervals - 1 - k] + 7);
  }
  // Random order is quadratic for the list walk: a smaller processor.
  for (std::int32_t k = 0; k < kIntervals / 4; ++k) insert(k + 1, 2, shuffled[k], shuffled[k] + 7);
  std::uniform_int_distribution<std::int32_t> anywhere(-20, 10 * kIntervals + 20);
  std::uniform_int_distribution<std::int32_t> length(1, 25);
  for (int k = 0; k < 3000; ++k) {
    const std::int32_t start = anywhere(random_);
    for (std::int32_t proc = 0; proc < 3; ++proc) insert(-1, proc, start, start + length(random_));
  }
  EXPECT_EQ(failures_, 0);
}

}  // namespace
}  // namespace tessivo
