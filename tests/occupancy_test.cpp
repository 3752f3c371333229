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
