#include "schedule/line_checker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "occupancy/list_occupancy.h"
#include "occupancy/tree_occupancy.h"

namespace tessivo {
namespace {

// What a checker told its sink, one event a line, as text.
struct RecordingSink {
  std::vector<std::string> events;

  void passed(const ScheduleLine& line, const TaskRecord&) {
    events.push_back("passed " + std::to_string(line.id));
  }
  void violated(const Violation& v, const ScheduleLine&) {
    events.push_back("line " + std::to_string(v.line) + ": kind " +
                     std::to_string(static_cast<int>(v.kind)) + " processor " +
                     std::to_string(v.processor) + " at " + std::to_string(v.position) +
                     " bound " + std::to_string(v.bound) + " conflict " +
                     std::to_string(v.conflict) + " count " + std::to_string(v.count) + " | " +
                     violation_text(v));
  }
  void ended_early(std::int64_t read, std::int32_t last_scheduled,
                   std::span<const std::uint8_t>) {
    events.push_back("ended early after " + std::to_string(read) + ", last " +
                     std::to_string(last_scheduled));
  }
};

TaskFile make_tasks(std::int32_t n, std::int32_t m, const std::vector<TaskRecord>& records) {
  TaskFile tasks;
  tasks.n = n;
  tasks.m = m;
  for (const TaskRecord& record : records) tasks.table.accept(record);
  tasks.table.build_index();
  return tasks;
}

// The events of checking `schedule`, going on after violations.
template <class Occupancy, Entry kEntry>
std::vector<std::string> events(const std::string& schedule, const TaskFile& tasks) {
  LineReader reader;
  reader.open_text(schedule);
  ScheduleLines lines(reader, tasks.n, ThreadOptions{});
  RecordingSink sink;
  LineChecker<Occupancy, RecordingSink, kEntry> checker(tasks, sink, nullptr);
  checker.check_lines(lines, true, nullptr);
  return sink.events;
}

// Tasks 1 to 4 run 10 on 3 processors, task 5 takes no time; processors 0
// to 8 exist.
const TaskFile kCheckedTasks = make_tasks(
    6, 8, {{1, 0, 10, 3}, {2, 0, 10, 3}, {3, 0, 10, 3}, {4, 0, 10, 3}, {5, 0, 0, 3}, {6, 0, 10, 1}});

TEST(LineChecker, ViolationsCarryWhereAndWhy) {
  // Every order of entry and every occupancy tells the same violations with
  // the same values; a line that fails enters nothing with kAfterWholeLine,
  // which the later lines show where they use its processors.
  const std::string schedule =
      "1 0 10 0 1 2\n"  // passes
      "2 5 15 4 5 1\n"  // meets task 1 on processor 1, its third
      "3 0 10 6 6 7\n"  // names processor 6 twice
      "4 0 10 3 9 4\n"  // processor 9 is above m = 8
      "5 0 0 2 2 -1\n"  // time 0 occupies nothing, but -1 does not exist
      "6 20 30 4 5\n";  // one processor too many
  const std::vector<std::string> after_whole_line = {
      "passed 1",
      "line 2: kind 9 processor 1 at 2 bound 0 conflict 1 count 3 | task 2 overlaps on processor "
      "1 with task 1 in interval [5,15]",
      "line 3: kind 9 processor 6 at 1 bound 0 conflict 3 count 3 | task 3 overlaps on processor "
      "6 with task 3 in interval [0,10]",
      "line 4: kind 7 processor 9 at 1 bound 8 conflict 0 count 3 | task 4 executed on processor "
      "9 which is bigger than MaxProcs 8",
      "line 5: kind 8 processor -1 at 2 bound 0 conflict 0 count 3 | task 5 executed on processor "
      "-1 which is less than 0",
      "line 6: kind 10 processor 0 at 0 bound 0 conflict 0 count 2 | task 6 got 2 processors while "
      "required 1",
  };
  EXPECT_EQ((events<TreeOccupancy, Entry::kAfterWholeLine>(schedule, kCheckedTasks)), after_whole_line);
  EXPECT_EQ((events<ListOccupancy, Entry::kAfterWholeLine>(schedule, kCheckedTasks)), after_whole_line);
  // Entered as tested, the processors before a failure stay entered (task
  // 2 holds 4 and 5 from 5 to 15), which no later line of this schedule
  // meets: the same events.
  const std::vector<std::string>& as_tested = after_whole_line;
  EXPECT_EQ((events<TreeOccupancy, Entry::kAsTested>(schedule, kCheckedTasks)), as_tested);
  EXPECT_EQ((events<ListOccupancy, Entry::kAsTested>(schedule, kCheckedTasks)), as_tested);
}

TEST(LineChecker, AFailingLineEntersNothingWhenEnteredAfterTheWholeLine) {
  // Task 2 fails at its third processor; with kAfterWholeLine its first two
  // stay free for task 3, entered as tested they hold task 2.
  const std::string schedule = "1 0 10 0 1 2\n2 0 10 4 5 2\n3 0 10 4 5 6\n";
  const std::string overlap =
      "line 2: kind 9 processor 2 at 2 bound 0 conflict 1 count 3 | task 2 overlaps on processor "
      "2 with task 1 in interval [0,10]";
  EXPECT_EQ((events<TreeOccupancy, Entry::kAfterWholeLine>(schedule, kCheckedTasks)),
            (std::vector<std::string>{"passed 1", overlap, "passed 3",
                                      "ended early after 3, last 3"}));
  EXPECT_EQ((events<TreeOccupancy, Entry::kAsTested>(schedule, kCheckedTasks)),
            (std::vector<std::string>{
                "passed 1", overlap,
                "line 3: kind 9 processor 4 at 0 bound 0 conflict 2 count 3 | task 3 overlaps on "
                "processor 4 with task 2 in interval [0,10]",
                "ended early after 3, last 3"}));
}

}  // namespace
}  // namespace tessivo
