#include "occupancy/list_occupancy.h"

#include <optional>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

struct InsertCase {
  std::int32_t start;
  std::int32_t finish;
  std::optional<std::int32_t> conflict;  // nothing: the interval is entered
};

// Each row enters one interval into a processor holding [0,10) of task 1,
// [20,30) of task 2 and [40,50) of task 3, and names the task in conflict.
const InsertCase kThreeTaskRows[] = {
    {5, 8, 1},   {5, 25, 2},   {5, 45, 2},  {0, 25, 2},   {0, 5, 1},
    {15, 45, 2}, {20, 45, 2},  {25, 45, 3}, {-5, 45, 1},  {-5, 1, 1},
    {-5, 0, {}}, {10, 20, {}}, {30, 40, {}}, {50, 60, {}}, {45, 46, 3},
};

template <class Occupancy>
void fill_three_tasks(Occupancy& occupancy, std::int32_t proc) {
  ASSERT_EQ(occupancy.proc_ins_tpi(1, proc, 0, 10), std::nullopt);
  ASSERT_EQ(occupancy.proc_ins_tpi(2, proc, 20, 30), std::nullopt);
  ASSERT_EQ(occupancy.proc_ins_tpi(3, proc, 40, 50), std::nullopt);
}

TEST(ListOccupancy, ConflictOwnerOfEveryRow) {
  for (const InsertCase& row : kThreeTaskRows) {
    ListOccupancy occupancy;
    fill_three_tasks(occupancy, 7);
    EXPECT_EQ(occupancy.proc_ins_tpi(9, 7, row.start, row.finish), row.conflict)
        << "[" << row.start << "," << row.finish << ")";
    // A refused interval leaves the list as it was; an entered one is there.
    EXPECT_EQ(occupancy.proc_ins_tpi(9, 7, row.start, row.finish),
              row.conflict ? row.conflict : std::optional<std::int32_t>(9));
  }
}

TEST(ListOccupancy, ProcessorsAreIndependentAndTaskZeroIsNamed) {
  ListOccupancy occupancy;
  EXPECT_EQ(occupancy.proc_ins_tpi(0, 3, 0, 10), std::nullopt);
  EXPECT_EQ(occupancy.proc_ins_tpi(1, 4, 0, 10), std::nullopt);
  EXPECT_EQ(occupancy.proc_ins_tpi(2, 2000000000, 0, 10), std::nullopt);
  EXPECT_EQ(occupancy.proc_ins_tpi(5, 3, 5, 6), std::optional<std::int32_t>(0));
  EXPECT_EQ(occupancy.proc_ins_tpi(5, 2000000000, 9, 12), std::optional<std::int32_t>(2));
  EXPECT_EQ(occupancy.proc_ins_tpi(5, 1999999999, 9, 12), std::nullopt);
}

}  // namespace
}  // namespace tessivo
