// The recorded schedule: each job at its submit time plus its recorded
// wait, on the lowest free processors; the jobs left out and what is told
// of them; and tessivo-report's audit of what it makes on random traces.
#include "baseline/recorded_schedule.h"

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "audit/audit.h"
#include "baseline/line_order.h"
#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_file.h"

namespace tessivo {
namespace {

using testing_support::read_trace;

// A record of a hand-made trace.
struct RecordedRow {
  std::int32_t id;
  std::int32_t submit;
  std::int32_t wait;
  std::int32_t run_time;
  std::int32_t width;
};

std::string recorded_trace(std::int32_t machine_size, const std::vector<RecordedRow>& rows) {
  std::int32_t last_id = 0;
  for (const RecordedRow& row : rows) last_id = std::max(last_id, row.id);
  std::string text = "; MaxJobs: " + std::to_string(last_id) +
                     "\n; MaxProcs: " + std::to_string(machine_size) + "\n";
  for (const RecordedRow& row : rows) {
    text += std::to_string(row.id) + " " + std::to_string(row.submit) + " " + std::to_string(row.wait) +
            " " + std::to_string(row.run_time) + " " + std::to_string(row.width) + " -1 -1 " +
            std::to_string(row.width) + " -1 -1 1 7 -1 -1 -1 -1 -1 -1\n";
  }
  return text;
}

struct Replayed {
  std::string schedule;  // as tessivo-schedule writes it
  RecordedOutcome outcome;
};

Replayed replay(const TaskFile& tasks) {
  Report out;
  Replayed replayed;
  replayed.outcome = replay_recorded(collect_baseline_jobs(tasks, tasks.m).jobs, tasks.m,
                                     [&](const BaselineJob& job, std::int64_t start,
                                         std::span<const std::int32_t> processors) {
                                       write_schedule_line(out, job.id, start, start + job.run_time,
                                                           processors);
                                     });
  out.flush();
  replayed.schedule = out.text();
  return replayed;
}

// Jobs 1 and 4 start at 5, job 1 first as it was submitted first, and end
// at 15, when job 3 takes the whole machine: the ends at a time come before
// the starts. Job 2 has no recorded wait; job 5 finds the machine full at
// 16. Jobs 8 and 7 start at 30 as job 6 ends, job 8 first (submitted
// earlier), on the lowest processors. Job 9 takes no time and needs no line.
TEST(RecordedSchedule, EachJobAtItsRecordedStartOrLeftOut) {
  const TaskFile tasks = read_trace(recorded_trace(4, {{1, 0, 5, 10, 2},
                                                  {2, 1, -1, 10, 1},
                                                  {3, 2, 13, 10, 4},
                                                  {4, 3, 2, 10, 1},
                                                  {5, 4, 12, 10, 1},
                                                  {6, 20, 5, 5, 3},
                                                  {7, 22, 8, 2, 1},
                                                  {8, 21, 9, 2, 1},
                                                  {9, 23, 0, 0, 1}}));
  const Replayed replayed = replay(tasks);
  EXPECT_EQ(replayed.schedule, "1 5 15 0 1\n4 5 15 2\n3 15 25 0 1 2 3\n6 25 30 0 1 2\n8 30 32 0\n7 30 32 1\n");
  EXPECT_EQ(left_out_text(replayed.outcome),
            "tessivo-schedule: 1 job has no recorded wait and is left out (job 2 submitted at 1); "
            "the schedule is incomplete\n"
            "tessivo-schedule: 1 job finds fewer free processors than it needs at its recorded start "
            "and is left out (job 5 at 16, 1 needed and 0 free); the schedule is incomplete\n");
}

TEST(RecordedSchedule, TellsTheCountsAndTheFirstJobsLeftOut) {
  EXPECT_EQ(left_out_text(RecordedOutcome{}), "");
  RecordedOutcome outcome;
  outcome.without_wait = 4;
  outcome.first_without_wait = {{3, 10, 1, 0}, {8, 12, 2, 0}, {5, 40, 1, 0}};
  outcome.too_few = 2;
  outcome.first_too_few = {{9, 100, 64, 12}, {4, 130, 8, 0}};
  EXPECT_EQ(left_out_text(outcome),
            "tessivo-schedule: 4 jobs have no recorded wait and are left out (the first: job 3 "
            "submitted at 10; job 8 submitted at 12; job 5 submitted at 40); the schedule is "
            "incomplete\n"
            "tessivo-schedule: 2 jobs find fewer free processors than they need at their recorded "
            "start and are left out (job 9 at 100, 64 needed and 12 free; job 4 at 130, 8 needed and "
            "0 free); the schedule is incomplete\n");
}

// On random traces (waits unknown, 0 or long, so that the log often asks
// for more processors than the machine has), the audit of the recorded
// schedule finds no violation: it passes when no job was left out, and is
// otherwise incomplete, missing exactly the jobs left out.
TEST(RecordedSchedule, AuditPassesItOrMissesExactlyTheJobsLeftOut) {
  std::mt19937_64 random(28);
  const auto draw = [&](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
  };
  int passed = 0;
  int incomplete = 0;
  for (int round = 0; round < 500; ++round) {
    const std::int32_t machine_size = draw(1, 8);
    std::vector<RecordedRow> rows;
    std::int32_t submit = 0;
    for (std::int32_t id = 1, count = draw(1, 30); id <= count; ++id) {
      submit += draw(0, 5);
      const std::int32_t wait = draw(0, 9) == 0 ? -1 : draw(0, 3) == 0 ? 0 : draw(0, 40);
      rows.push_back(RecordedRow{id, submit, wait, draw(0, 20), draw(1, machine_size)});
    }
    const std::string trace = recorded_trace(machine_size, rows);
    const TaskFile tasks = read_trace(trace);
    const Replayed replayed = replay(tasks);

    std::set<std::int32_t> started;
    std::istringstream lines(replayed.schedule);
    for (std::string line; std::getline(lines, line);) started.insert(std::stoi(line));
    std::vector<std::int32_t> left_out;
    for (const BaselineJob& job : collect_baseline_jobs(tasks, tasks.m).jobs) {
      if (!started.contains(job.id)) left_out.push_back(job.id);
    }
    std::sort(left_out.begin(), left_out.end());
    EXPECT_EQ(std::ssize(left_out), replayed.outcome.without_wait + replayed.outcome.too_few);

    LineReader task_file;
    LineReader schedule_file;
    task_file.open_text(trace);
    schedule_file.open_text(replayed.schedule);
    const Audit audit = audit_readers(task_file, schedule_file, "t.swf", AuditOptions{});
    if (left_out.empty()) {
      ASSERT_EQ(audit.verdict, Verdict::kPassed) << trace << replayed.schedule << *audit.message;
      ++passed;
    } else {
      ASSERT_EQ(audit.verdict, Verdict::kIncomplete) << trace << replayed.schedule << *audit.message;
      EXPECT_EQ(audit.missing_tasks, left_out);
      ++incomplete;
    }
  }
  // Both kinds of trace came up.
  EXPECT_GT(passed, 20);
  EXPECT_GT(incomplete, 50);
}

}  // namespace
}  // namespace tessivo
