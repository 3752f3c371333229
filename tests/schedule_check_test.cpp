#include "schedule/schedule_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// The report of a check with `Occupancy`, followed by "=> passed" or
// "=> failed".
template <class Occupancy>
std::string report(const std::string& schedule, const TaskFile& tasks) {
  LineReader reader;
  reader.open_text(schedule);
  Report out;
  const bool passed = check_schedule<Occupancy>(reader, tasks, out);
  out.flush();
  return out.text() + (passed ? "=> passed" : "=> failed");
}

// Checks `schedule` against the given records (n tasks, processors 0 to m)
// with both occupancy structures, which must agree; returns the report.
std::string check(const std::string& schedule, std::int32_t n, std::int32_t m,
                  const std::vector<TaskRecord>& records) {
  TaskFile tasks;
  tasks.n = n;
  tasks.m = m;
  for (const TaskRecord& record : records) {
    tasks.table.accept(record);
    if (record.duration == 0) ++tasks.counts.zero_time;
  }
  tasks.table.build_index();
  const std::string tree = report<TreeOccupancy>(schedule, tasks);
  EXPECT_EQ(report<ListOccupancy>(schedule, tasks), tree) << schedule;
  return tree;
}

// Task 1: ready at 100, runs 50 on 2 processors; task 2 takes no time.
const std::vector<TaskRecord> kTasks = {
    {1, 100, 50, 2}, {2, 0, 0, 3}, {3, 0, 10, 1}, {4, 0, 10, 1}, {5, 0, 10, 1}};

struct CheckCase {
  const char* name;
  std::string schedule;
  std::int32_t n;
  std::string expected;
};

TEST(CheckSchedule, OrderOfTheTests) {
  const CheckCase cases[] = {
      {"the fields are checked before anything else", "10 0 10 x\n", 5,
       "line 1 of the schedule file: field 4 is not a number\n=> failed"},
      {"the field check reports the line number", "3 0 10 1\n3 0\n", 5,
       "id 3  start 0  finish 10  processors: 1 \nline 2 of the schedule file: field 3 is missing\n"
       "=> failed"},
      {"id equal to n, start equal to ready time; a task of time 0 occupies nothing and counts "
       "repeated processors twice",
       "3 0 10 1\n1 100 150 1 2\n2 120 120 1 1 2\n", 3,
       "id 3  start 0  finish 10  processors: 1 \nid 1  start 100  finish 150  processors: 1 2 \n"
       "id 2  start 120  finish 120  processors: 1 1 2 \n=> passed"},
      {"the twice test comes before the ready time", "1 120 170 1 2\n1 0 50 3 4\n", 5,
       "id 1  start 120  finish 170  processors: 1 2 \n"
       "task 1 is scheduled more than once, exiting\n=> failed"},
      {"ready time before processing time", "1 99 100 1 2\n", 5,
       "task 1 started @ 99which is before its ready time 100\n=> failed"},
      {"processor 0 and m pass; the count test follows the echo line", "1 100 150 0 4 2\n", 5,
       "id 1  start 100  finish 150  processors: 0 4 2 \ntask 1 got 3 processors while required 2\n"
       "=> failed"},
      {"touching intervals do not overlap; one unit more does",
       "1 100 150 1 2\n4 150 160 1\n5 139 149 2\n", 5,
       "id 1  start 100  finish 150  processors: 1 2 \nid 4  start 150  finish 160  processors: 1 "
       "\nid 5  start 139  finish 149  processors: 2 \n"
       " task 5 overlaps on processor 2 with task 1 in interval [139,149] \n=> failed"},
      {"n of 0 reads no line", "garbage\n", 0, "=> passed"},
  };
  for (const CheckCase& c : cases) EXPECT_EQ(check(c.schedule, c.n, 4, kTasks), c.expected) << c.name;
  // With a negative m, a negative processor number fails the bound test first.
  EXPECT_EQ(check("2 0 0 -1\n", 5, -2, kTasks),
            "id 2  start 0  finish 0  processors: \n task 2 executed on processor -1 which is "
            "bigger than MaxProcs -2 \n=> failed");
}

// The echo is the same whether the line's numbers are copied or formatted.
TEST(CheckSchedule, EchoDoesNotDependOnHowNumbersAreWritten) {
  const std::vector<TaskRecord> tasks = {{1, 0, 10, 3}, {2, 0, 10, 2}};
  const std::string expected =
      "id 1  start 0  finish 10  processors: 0 4 2 \nid 2  start 0  finish 10  processors: 1 3 \n"
      "=> passed";
  EXPECT_EQ(check("1 0 10 0 4 2\n2 0 10 1 3\n", 2, 4, tasks), expected);
  EXPECT_EQ(check("1 0 10 00,+4\t2x\n2 0 10 1  3 ,\n", 2, 4, tasks), expected);
  EXPECT_EQ(check("+1 -0 0010 0 4 2\n2\t0,10x 1 3\n", 2, 4, tasks), expected);
  // A failure in the middle echoes what came before it, either way.
  EXPECT_EQ(check("1 0 10 0 4 9\n", 2, 4, tasks),
            "id 1  start 0  finish 10  processors: 0 4 \n task 1 executed on processor 9 which is "
            "bigger than MaxProcs 4 \n=> failed");
  EXPECT_EQ(check("1 0 10 0 4 0\n", 2, 4, tasks),
            "id 1  start 0  finish 10  processors: 0 4 0 \n task 1 overlaps on processor 0 with "
            "task 1 in interval [0,10] \n=> failed");
}

// A schedule that ends before n lines passes when it named every id from 0 to
// n that has a record of non-zero processing time.
TEST(CheckSchedule, EndsEarlyWithEveryTaskNamed) {
  // Ids 1, 2 (time 0), 4, and 12 above n; no record for 0 and 3.
  const std::vector<TaskRecord> tasks = {{1, 0, 10, 1}, {2, 0, 0, 1}, {12, 0, 10, 1}, {4, 0, 10, 1}};
  EXPECT_EQ(check("4 0 10 1\n1 0 10 2\n", 10, 4, tasks),
            "id 4  start 0  finish 10  processors: 1 \nid 1  start 0  finish 10  processors: 2 \n"
            "=> passed");
  // Task 0 counts like any other.
  std::vector<TaskRecord> with_zero = tasks;
  with_zero.push_back({0, 0, 10, 1});
  EXPECT_EQ(check("4 0 10 1\n1 0 10 2\n", 10, 4, with_zero),
            "id 4  start 0  finish 10  processors: 1 \nid 1  start 0  finish 10  processors: 2 \n"
            "too  few tasks in the schedule file\n2 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 2, \n"
            "good tasks not mentioned up to task 2 :0, => failed");
}

TEST(CheckSchedule, ReportCoversIdsUpToTheLargestNamed) {
  // Lines for 9 then 7 pass, then the file ends: ids up to 9 are listed.
  EXPECT_EQ(check("9 0 10 1\n7 100 150 1 2\n", 10, 4,
                  {{7, 100, 50, 2}, {8, 0, 0, 3}, {9, 0, 10, 1}, {3, 0, 5, 1}, {10, 0, 5, 1}}),
            "id 9  start 0  finish 10  processors: 1 \nid 7  start 100  finish 150  processors: 1 2 \n"
            "too  few tasks in the schedule file\n2 tasks were OK\n"
            "tasks with 0 processing times to be skipped: 8, \n"
            "good tasks not mentioned up to task 2 :3, => failed");
}

}  // namespace
}  // namespace tessivo
