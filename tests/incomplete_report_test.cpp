#include "schedule/incomplete_report.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// A task file of `records`, in which the tasks with the ids in `named` were
// named; the report after `passed` lines with `last_scheduled` the largest id
// named. `zero_time_tasks` is whether the trace had tasks of time 0.
std::string report(std::int64_t passed, std::int32_t last_scheduled, bool zero_time_tasks,
                   const std::vector<TaskRecord>& records, const std::vector<std::int32_t>& named) {
  TaskFile tasks;
  for (const TaskRecord& record : records) tasks.table.accept(record);
  tasks.table.build_index();
  tasks.counts.zero_time = zero_time_tasks ? 1 : 0;
  std::vector<std::uint8_t> marks(records.size(), 0);
  for (const std::int32_t id : named) marks[tasks.table.find(id)] = 1;
  Report out;
  report_incomplete(passed, last_scheduled, tasks, marks, out);
  out.flush();
  return out.text();
}

TEST(IncompleteReport, WorkedExample) {
  // Tasks 1 to 6, task 3 of time 0; lines for 1 and 5 passed.
  std::vector<TaskRecord> records;
  for (std::int32_t id = 1; id <= 6; ++id) records.push_back({id, 0, id == 3 ? 0 : 10, 1});
  EXPECT_EQ(report(2, 5, true, records, {1, 5}),
            "too  few tasks in the schedule file\n2 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 3, \n"
            "good tasks not mentioned up to task 2 :2, 4, ");
}

TEST(IncompleteReport, TaskZeroAndIdsWithoutRecords) {
  // Task 0 runs, task 2 has no record, task 4 takes no time and was named.
  const std::vector<TaskRecord> records = {{0, 0, 10, 1}, {4, 0, 0, 1}, {1, 0, 0, 1}};
  EXPECT_EQ(report(1, 4, true, records, {4}),
            "too  few tasks in the schedule file\n1 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 1, 4, \n"
            "good tasks not mentioned up to task 1 :0, ");
  // Nothing named yet: the zero-time line is printed with no ids.
  EXPECT_EQ(report(0, -1, true, records, {}),
            "too  few tasks in the schedule file\n0 tasks were OK\n"
            "tasks with 0 processing times to be skipped: \n"
            "good tasks not mentioned up to task 0 :");
  EXPECT_EQ(report(0, -1, false, records, {}),
            "too  few tasks in the schedule file\n0 tasks were OK\n"
            "good tasks not mentioned up to task 0 :");
}

}  // namespace
}  // namespace tessivo
