// The baseline schedules: each rule of the FCFS and EASY passes on a
// hand-made trace, the simulation against a plain re-implementation on
// random traces, and tessivo passing what it makes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseline/baseline_jobs.h"
#include "baseline/baseline_simulation.h"
#include "baseline/free_processors.h"
#include "baseline/line_order.h"
#include "cli/checker_command.h"
#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_file.h"

namespace tessivo {
namespace {

// A record of a hand-made trace.
struct Row {
  std::int32_t id;
  std::int32_t submit;
  std::int32_t run_time;
  std::int32_t width;
  std::int32_t requested = -1;
};

std::string make_trace(std::int32_t machine_size, const std::vector<Row>& rows) {
  std::int32_t last_id = 0;
  for (const Row& row : rows) last_id = std::max(last_id, row.id);
  std::string text = "; MaxJobs: " + std::to_string(last_id) +
                     "\n; MaxProcs: " + std::to_string(machine_size) + "\n";
  for (const Row& row : rows) {
    text += std::to_string(row.id) + " " + std::to_string(row.submit) + " 0 " +
            std::to_string(row.run_time) + " " + std::to_string(row.width) + " -1 -1 " +
            std::to_string(row.width) + " " + std::to_string(row.requested) +
            " -1 1 7 -1 -1 -1 -1 -1 -1\n";
  }
  return text;
}

TaskFile read_trace(const std::string& text) {
  LineReader reader;
  reader.open_text(text);
  TaskFileSink ignored;
  std::optional<TaskFile> tasks =
      read_task_file(reader, "t.swf", ignored, RecordFields::kWithDetails);
  EXPECT_TRUE(tasks.has_value()) << text;
  return std::move(*tasks);
}

struct Started {
  std::int64_t start;
  std::vector<std::int32_t> processors;
  bool operator==(const Started&) const = default;
};

struct SimulationRun {
  std::map<std::int32_t, Started> by_id;
  std::vector<std::int32_t> start_order;  // ids
};

SimulationRun simulate(const std::vector<BaselineJob>& jobs, std::int32_t machine_size, QueuePolicy policy) {
  SimulationRun run;
  simulate_baseline(jobs, machine_size, policy,
                    [&](const BaselineJob& job, std::int64_t start,
                        std::span<const std::int32_t> processors) {
                      run.by_id[job.id] =
                          Started{start, std::vector<std::int32_t>(processors.begin(), processors.end())};
                      run.start_order.push_back(job.id);
                    });
  return run;
}

std::map<std::int32_t, std::int64_t> start_times(const SimulationRun& run) {
  std::map<std::int32_t, std::int64_t> starts;
  for (const auto& [id, started] : run.by_id) starts[id] = started.start;
  return starts;
}

// Each case shows one rule: the start times under both policies.
struct RuleCase {
  const char* rule;
  std::int32_t machine_size;
  std::vector<Row> rows;
  std::map<std::int32_t, std::int64_t> fcfs_starts;
  std::map<std::int32_t, std::int64_t> easy_starts;
};

const std::vector<RuleCase> kRuleCases = {
    {"the head blocks a later job under fcfs; easy backfills it as it ends before the shadow time",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 4}, {3, 2, 1, 1}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a backfill on the extra processors: it ends after the shadow time but leaves the head room",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 3}, {3, 2, 100, 1}},
     {{1, 0}, {2, 10}, {3, 10}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a job refused because it would delay the head, and the extra used up by the one before",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 3}, {3, 2, 100, 2}, {4, 2, 100, 1}, {5, 2, 100, 1}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 15}, {5, 15}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 2}, {5, 15}}},
    {"completions at t free their processors before the arrivals at t are scheduled",
     2,
     {{1, 0, 5, 1}, {2, 0, 5, 1}, {3, 5, 1, 2}, {4, 5, 3, 1}},
     {{1, 0}, {2, 0}, {3, 5}, {4, 6}},
     {{1, 0}, {2, 0}, {3, 5}, {4, 6}}},
    {"arrivals at one time queue by id, whatever their order in the file",
     2,
     {{1, 0, 4, 2}, {3, 4, 5, 2}, {2, 4, 5, 2}, {4, 20, 1, 1}},
     {{1, 0}, {2, 4}, {3, 9}, {4, 20}},
     {{1, 0}, {2, 4}, {3, 9}, {4, 20}}},
    {"a requested time below the run time plans with the run time",
     4,
     {{1, 0, 10, 2, 5}, {2, 1, 5, 3}, {3, 2, 8, 2, 3}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a requested time above the run time plans with it: job 3 ends by the shadow time of 20, "
     "and the head waits for it when job 1 ends early",
     4,
     {{1, 0, 10, 2, 20}, {2, 1, 5, 3}, {3, 2, 15, 2, 0}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 17}, {3, 2}}},
};

TEST(BaselineRules, EachRuleOnAHandMadeTrace) {
  for (const RuleCase& rule : kRuleCases) {
    SCOPED_TRACE(rule.rule);
    const TaskFile tasks = read_trace(make_trace(rule.machine_size, rule.rows));
    const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
    EXPECT_EQ(start_times(simulate(jobs.jobs, tasks.m, QueuePolicy::kFcfs)), rule.fcfs_starts);
    EXPECT_EQ(start_times(simulate(jobs.jobs, tasks.m, QueuePolicy::kEasy)), rule.easy_starts);
  }
}

TEST(BaselineRules, JobsStartOnTheLowestFreeProcessorsAndLinesComeInStartOrder) {
  // Job 1 frees processors 0 and 1 at 10; job 2 holds 2; job 4 then takes
  // 0, 1 and 3, never processor 4 (the machine is 0 to m-1).
  const TaskFile tasks =
      read_trace(make_trace(4, {{1, 0, 10, 2}, {2, 0, 50, 1}, {3, 1, 30, 3}, {4, 2, 1, 1}}));
  const SimulationRun run = simulate(collect_baseline_jobs(tasks, tasks.m).jobs, tasks.m, QueuePolicy::kEasy);
  EXPECT_EQ(run.by_id.at(1), (Started{0, {0, 1}}));
  EXPECT_EQ(run.by_id.at(2), (Started{0, {2}}));
  EXPECT_EQ(run.by_id.at(4), (Started{2, {3}}));
  EXPECT_EQ(run.by_id.at(3), (Started{10, {0, 1, 3}}));
  EXPECT_EQ(run.start_order, (std::vector<std::int32_t>{1, 2, 4, 3}));
}

TEST(BaselineJobs, KeepsTheTasksThatNeedALineAndCountsThoseWiderThanTheMachine) {
  // Job 2 takes no time, job 5 is above n, jobs 3 and 6 are wider than the
  // machine's 4 processors.
  std::string text = make_trace(4, {{1, 0, 10, 2}, {2, 0, 0, 1}, {3, 1, 5, 5}, {4, 2, 1, 4},
                                    {6, 3, 1, 9}});
  text += "7 0 0 5 1 -1 -1 1 -1 -1 1 7 -1 -1 -1 -1 -1 -1\n";  // above n = 6
  const TaskFile tasks = read_trace(text);
  const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
  std::vector<std::int32_t> ids;
  for (const BaselineJob& job : jobs.jobs) ids.push_back(job.id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(jobs.too_wide, 2);
  EXPECT_EQ(jobs.first_too_wide, 3);
}

TEST(BaselineJobs, EstimateIsTheLargerOfRunTimeAndRequestedTime) {
  EXPECT_EQ(job_estimate(10, -1), 10);
  EXPECT_EQ(job_estimate(10, 0), 10);
  EXPECT_EQ(job_estimate(10, 4), 10);
  EXPECT_EQ(job_estimate(10, 40), 40);
}

TEST(FreeProcessors, TakesTheLowestFreeAcrossWordsAndSummaryWords) {
  // 5000 processors: more than one summary word (4096 processors each).
  FreeProcessors machine(5000);
  std::vector<std::int32_t> taken;
  machine.take(4200, taken);
  EXPECT_EQ(taken.front(), 0);
  EXPECT_EQ(taken.back(), 4199);
  const std::vector<std::int32_t> back = {3, 64, 4100};
  machine.give_back(back);
  std::vector<std::int32_t> again;
  machine.take(5, again);
  EXPECT_EQ(again, (std::vector<std::int32_t>{3, 64, 4100, 4200, 4201}));
  std::vector<std::int32_t> rest;
  machine.take(static_cast<std::int32_t>(machine.free_count()), rest);
  EXPECT_EQ(rest.size(), 5000u - 4200u - 2u);
  EXPECT_EQ(rest.back(), 4999);
  EXPECT_EQ(machine.free_count(), 0);
}

// The pass as plainly as it can be written: lists, a scan of every
// processor, the running jobs sorted afresh at every pass.
std::map<std::int32_t, Started> plain_simulation(const std::vector<BaselineJob>& jobs,
                                                 std::int32_t machine_size, QueuePolicy policy) {
  std::map<std::int32_t, Started> result;
  std::vector<std::size_t> queue;
  std::vector<std::size_t> running;
  std::vector<bool> busy(static_cast<std::size_t>(machine_size), false);
  const auto end_of = [&](std::size_t job) { return result[jobs[job].id].start + jobs[job].run_time; };
  const auto free_count = [&] { return std::count(busy.begin(), busy.end(), false); };
  std::size_t arrived = 0;
  while (arrived < jobs.size() || !running.empty()) {
    std::int64_t now = arrived < jobs.size() ? jobs[arrived].submit : INT64_MAX;
    for (const std::size_t job : running) now = std::min(now, end_of(job));
    for (std::size_t k = 0; k < running.size();) {
      if (end_of(running[k]) == now) {
        for (const std::int32_t p : result[jobs[running[k]].id].processors) busy[p] = false;
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    while (arrived < jobs.size() && jobs[arrived].submit == now) queue.push_back(arrived++);

    const auto start = [&](std::size_t job) {
      Started started{now, {}};
      for (std::int32_t p = 0; p < machine_size && std::ssize(started.processors) < jobs[job].width; ++p) {
        if (!busy[p]) {
          busy[p] = true;
          started.processors.push_back(p);
        }
      }
      result[jobs[job].id] = started;
      running.push_back(job);
    };
    while (!queue.empty() && jobs[queue[0]].width <= free_count()) {
      start(queue[0]);
      queue.erase(queue.begin());
    }
    if (policy != QueuePolicy::kEasy || queue.empty()) continue;
    std::vector<std::size_t> by_estimated_end = running;
    std::sort(by_estimated_end.begin(), by_estimated_end.end(), [&](std::size_t a, std::size_t b) {
      const std::int64_t end_a = result[jobs[a].id].start + jobs[a].estimate;
      const std::int64_t end_b = result[jobs[b].id].start + jobs[b].estimate;
      return end_a != end_b ? end_a < end_b : jobs[a].id < jobs[b].id;
    });
    const BaselineJob& head = jobs[queue[0]];
    std::int64_t available = free_count();
    std::int64_t shadow = now;
    for (const std::size_t job : by_estimated_end) {
      available += jobs[job].width;
      if (available >= head.width) {
        shadow = result[jobs[job].id].start + jobs[job].estimate;
        break;
      }
    }
    std::int64_t extra = available - head.width;
    for (std::size_t k = 1; k < queue.size();) {
      const BaselineJob& job = jobs[queue[k]];
      const bool ends_by_shadow = now + job.estimate <= shadow;
      if (job.width <= free_count() && (ends_by_shadow || job.width <= extra)) {
        if (!ends_by_shadow) extra -= job.width;
        start(queue[k]);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
  }
  return result;
}

// A random trace: ties in submit time, zero run times, requested times below
// and above the run time or absent, widths from 0 up to past the machine,
// gaps in the ids; jobs wider than the machine when `too_wide` allows them.
std::string random_trace(std::mt19937_64& random, bool too_wide) {
  const auto draw = [&](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
  };
  const std::int32_t machine_size = draw(1, 12);
  const std::int32_t count = draw(1, 60);
  std::vector<Row> rows;
  std::int32_t id = 0;
  std::int32_t submit = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    id += draw(1, 2);
    submit += draw(0, 1) == 0 ? 0 : draw(0, 15);
    const std::int32_t run_time = draw(0, 9) == 0 ? 0 : draw(1, 30);
    const std::int32_t width = too_wide && draw(0, 19) == 0 ? machine_size + 1
                               : draw(0, 29) == 0 ? 0
                                                  : draw(1, machine_size);
    const std::int32_t kind = draw(0, 3);
    const std::int32_t requested = kind == 0 ? -1 : kind == 1 ? 0 : draw(1, 50);
    rows.push_back(Row{id, submit, run_time, width, requested});
  }
  return make_trace(machine_size, rows);
}

TEST(BaselineProperty, SameStartsAndProcessorsAsThePlainPassOnRandomTraces) {
  std::mt19937_64 random(20261215);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = random_trace(random, true);
    SCOPED_TRACE(text);
    const TaskFile tasks = read_trace(text);
    const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
    for (const QueuePolicy policy : {QueuePolicy::kFcfs, QueuePolicy::kEasy}) {
      ASSERT_EQ(simulate(jobs.jobs, tasks.m, policy).by_id, plain_simulation(jobs.jobs, tasks.m, policy))
          << (policy == QueuePolicy::kEasy ? "easy" : "fcfs");
    }
  }
}

std::string schedule_text(const std::vector<BaselineJob>& jobs, std::int32_t machine_size,
                          QueuePolicy policy, LineOrder order) {
  Report out;
  HeldSchedule held;
  simulate_baseline(jobs, machine_size, policy,
                    [&](const BaselineJob& job, std::int64_t start,
                        std::span<const std::int32_t> processors) {
                      held.add(job.id, start, start + job.run_time, processors);
                    });
  held.write(out, order, 3);
  out.flush();
  return out.text();
}

TEST(BaselineProperty, TessivoPassesTheScheduleOfRandomTracesInAnyLineOrder) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_trace(random, false);
    const TaskFile tasks = read_trace(text);
    const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
    for (const QueuePolicy policy : {QueuePolicy::kFcfs, QueuePolicy::kEasy}) {
      for (const LineOrder order : {LineOrder::kStart, LineOrder::kId, LineOrder::kRandom}) {
        const std::string schedule = schedule_text(jobs.jobs, tasks.m, policy, order);
        LineReader task_file;
        LineReader schedule_file;
        task_file.open_text(text);
        schedule_file.open_text(schedule);
        Report report;
        const int status = check_files(task_file, schedule_file, "t.swf", report);
        report.flush();
        ASSERT_EQ(status, 0) << text << "\n" << schedule << "\n" << report.text();
        ASSERT_TRUE(report.text().ends_with("found no problem \n"));
      }
    }
  }
}

}  // namespace
}  // namespace tessivo
