#include "schedule/incomplete_report.h"

#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

std::string report(std::int64_t passed, std::int32_t last_scheduled, bool found_zero_pj,
                   const TaskTable& table) {
  Report out;
  report_incomplete(passed, last_scheduled, found_zero_pj, table, out);
  out.flush();
  return out.text();
}

TEST(IncompleteReport, WorkedExample) {
  // Tasks 1 to 6, task 3 of time 0; lines for 1 and 5 passed.
  TaskTable table;
  for (std::int32_t id = 1; id <= 6; ++id) table.accept({id, 0, id == 3 ? 0 : 10, 1});
  table.build_index();
  table.mark_done(table.id2i(1));
  table.mark_done(table.id2i(5));
  EXPECT_EQ(report(2, 5, true, table),
            "too  few tasks in the schedule file\n2 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 3, \n"
            "good tasks not mentioned up to task 2 :2, 4, ");
}

TEST(IncompleteReport, TaskZeroAndIdsWithoutRecords) {
  // Task 0 runs, task 2 has no record, task 4 takes no time and was named.
  TaskTable table;
  table.accept({0, 0, 10, 1});
  table.accept({4, 0, 0, 1});
  table.accept({1, 0, 0, 1});
  table.build_index();
  table.mark_done(table.id2i(4));
  EXPECT_EQ(report(1, 4, true, table),
            "too  few tasks in the schedule file\n1 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 1, 4, \n"
            "good tasks not mentioned up to task 1 :0, ");
  // Nothing named yet: the zero-time line is printed with no ids.
  EXPECT_EQ(report(0, -1, true, table),
            "too  few tasks in the schedule file\n0 tasks were OK\n"
            "tasks with 0 processing times to be skipped: \n"
            "good tasks not mentioned up to task 0 :");
  EXPECT_EQ(report(0, -1, false, table),
            "too  few tasks in the schedule file\n0 tasks were OK\n"
            "good tasks not mentioned up to task 0 :");
}

}  // namespace
}  // namespace tessivo
