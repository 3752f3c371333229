// The row source: a row reads as its line would, ranges and field problems
// included.
#include "schedule/schedule_rows.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// Row k owns processors[offsets[k]] up to, not including, processors[offsets[k + 1]], so offsets
// has one entry more than there are rows. Here row 0 owns the five numbers 4 5 6 2 2 and row 1 the
// single 9.
ScheduleRows two_rows() {
  ScheduleRows rows;
  rows.id = {1, 2};
  rows.start = {0, 10};
  rows.finish = {10, 0};
  rows.processors = {4, 5, 6, 2, 2, 9};
  rows.offsets = {0, 5, 6};
  return rows;
}

TEST(ScheduleRowLines, RowsReadAsTheirLinesInOrderThenEnd) {
  ScheduleRows rows = two_rows();
  rows.settle();
  ScheduleRowLines lines(rows);
  LineRef ref;
  ASSERT_TRUE(lines.next(ref));
  EXPECT_EQ(ref.number, 1);
  EXPECT_EQ(ref.check.problem, FieldProblem::kNone);
  EXPECT_EQ(ref.fields->id, 1);
  EXPECT_EQ(ref.fields->processors(), (std::vector<std::int32_t>{4, 5, 6, 2, 2}));
  EXPECT_EQ(ref.fields->processor_ranges.size(), 3u);  // 4-6, 2-2, 2-2, as a line's
  EXPECT_EQ(ref.fields->processor_count, 5);
  // The row was built from numbers, so neither part may claim to match a line's text exactly.
  EXPECT_FALSE(ref.fields->head_text_exact || ref.fields->processors_text_exact);
  ASSERT_TRUE(lines.next(ref));
  EXPECT_EQ(ref.number, 2);
  EXPECT_EQ(ref.fields->processors(), (std::vector<std::int32_t>{9}));
  EXPECT_FALSE(lines.next(ref));
}

TEST(ScheduleRowLines, LeftmostFieldOutOfRangeIsTheRowsProblem) {
  ScheduleRows rows = two_rows();
  // The first argument counts rows from 0, while ref.number counts from 1. Row 1 gets fields 5 and
  // 2 and must report 2, the smaller, though 5 was marked first.
  rows.mark_out_of_range(1, 5);  // marked in any order
  rows.mark_out_of_range(0, 4);
  rows.mark_out_of_range(1, 2);
  rows.settle();
  ScheduleRowLines lines(rows);
  LineRef ref;
  ASSERT_TRUE(lines.next(ref));
  EXPECT_EQ(ref.check.problem, FieldProblem::kOutOfRange);
  EXPECT_EQ(ref.check.field, 4);
  // A row with a problem still carries its id, and reading goes on to the next row.
  EXPECT_EQ(ref.fields->id, 1);
  ASSERT_TRUE(lines.next(ref));
  EXPECT_EQ(ref.check.field, 2);
  EXPECT_EQ(ref.fields->id, 2);
  EXPECT_FALSE(lines.next(ref));
}

}  // namespace
}  // namespace tessivo
