// The baseline schedules: each rule of the FCFS, EASY and conservative
// passes and of the queue orders on hand-made traces, the simulation against
// a plain re-implementation on random traces (which must also tell apart a
// rule changed at a tie), and tessivo passing what it makes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "baseline/baseline_jobs.h"
#include "baseline/baseline_simulation.h"
#include "baseline/free_processors.h"
#include "baseline/free_profile.h"
#include "baseline/line_order.h"
#include "cli/checker_command.h"
#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_file.h"

namespace tessivo {
namespace {

using testing_support::read_trace;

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

struct Started {
  std::int64_t start;
  std::vector<std::int32_t> processors;
  bool operator==(const Started&) const = default;
};

void PrintTo(const Started& started, std::ostream* out) {
  *out << "start " << started.start << " on";
  for (const std::int32_t processor : started.processors) *out << ' ' << processor;
}

struct SimulationRun {
  std::map<std::int32_t, Started> by_id;
  std::vector<std::int32_t> start_order;  // ids
};

SimulationRun simulate(const std::vector<BaselineJob>& jobs, std::int32_t machine_size,
                       QueuePolicy policy, QueueOrder order = QueueOrder::kSubmit) {
  SimulationRun run;
  simulate_baseline(jobs, machine_size, policy, order,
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

constexpr QueuePolicy kPolicies[] = {QueuePolicy::kFcfs, QueuePolicy::kEasy, QueuePolicy::kConservative};
constexpr QueueOrder kOrders[] = {QueueOrder::kSubmit, QueueOrder::kSjf,    QueueOrder::kSmallest,
                                  QueueOrder::kSaf,    QueueOrder::kWfp3,   QueueOrder::kUnicef,
                                  QueueOrder::kF1};

std::string name(QueuePolicy policy, QueueOrder order) {
  const char* const policies[] = {"fcfs", "easy", "conservative"};
  const char* const orders[] = {"submit", "sjf", "smallest", "saf", "wfp3", "unicef", "f1"};
  return std::string(policies[static_cast<int>(policy)]) + " " + orders[static_cast<int>(order)];
}

// Each case shows one rule: the start times under each policy, in submit
// order.
struct RuleCase {
  const char* rule;
  std::int32_t machine_size;
  std::vector<Row> rows;
  std::map<std::int32_t, std::int64_t> fcfs_starts;
  std::map<std::int32_t, std::int64_t> easy_starts;
  std::map<std::int32_t, std::int64_t> conservative_starts;
};

const std::vector<RuleCase> kRuleCases = {
    {"the head blocks a later job under fcfs; easy backfills it as it ends before the shadow time",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 4}, {3, 2, 1, 1}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 2}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a backfill on the extra processors: it ends after the shadow time but leaves the head room",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 3}, {3, 2, 100, 1}},
     {{1, 0}, {2, 10}, {3, 10}},
     {{1, 0}, {2, 10}, {3, 2}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a job refused because it would delay the head, and the extra used up by the one before",
     4,
     {{1, 0, 10, 2}, {2, 1, 5, 3}, {3, 2, 100, 2}, {4, 2, 100, 1}, {5, 2, 100, 1}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 15}, {5, 15}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 2}, {5, 15}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 2}, {5, 15}}},
    {"completions at t free their processors before the arrivals at t are scheduled",
     2,
     {{1, 0, 5, 1}, {2, 0, 5, 1}, {3, 5, 1, 2}, {4, 5, 3, 1}},
     {{1, 0}, {2, 0}, {3, 5}, {4, 6}},
     {{1, 0}, {2, 0}, {3, 5}, {4, 6}},
     {{1, 0}, {2, 0}, {3, 5}, {4, 6}}},
    {"arrivals at one time queue by id, whatever their order in the file",
     2,
     {{1, 0, 4, 2}, {3, 4, 5, 2}, {2, 4, 5, 2}, {4, 20, 1, 1}},
     {{1, 0}, {2, 4}, {3, 9}, {4, 20}},
     {{1, 0}, {2, 4}, {3, 9}, {4, 20}},
     {{1, 0}, {2, 4}, {3, 9}, {4, 20}}},
    {"a requested time below the run time plans with the run time",
     4,
     {{1, 0, 10, 2, 5}, {2, 1, 5, 3}, {3, 2, 8, 2, 3}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 2}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"a requested time above the run time plans with it: job 3 ends by the shadow time of 20, "
     "and the head waits for it when job 1 ends early",
     4,
     {{1, 0, 10, 2, 20}, {2, 1, 5, 3}, {3, 2, 15, 2, 0}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 17}, {3, 2}},
     {{1, 0}, {2, 17}, {3, 2}}},
    {"easy protects only the first job's reservation: job 4 delays job 3 under easy; under "
     "conservative it waits for job 3, and job 5 goes before both as it delays nobody",
     4,
     {{1, 0, 10, 3}, {2, 1, 5, 3}, {3, 1, 5, 4}, {4, 2, 14, 1}, {5, 2, 8, 1}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 20}, {5, 20}},
     {{1, 0}, {2, 10}, {3, 16}, {4, 2}, {5, 21}},
     {{1, 0}, {2, 10}, {3, 15}, {4, 20}, {5, 2}}},
    {"a window ends as a reservation begins: job 3 fits before job 2's reservation at 10 "
     "for 8 seconds",
     2,
     {{1, 0, 10, 1}, {2, 1, 5, 2}, {3, 2, 8, 1}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 2}},
     {{1, 0}, {2, 10}, {3, 2}}},
    {"... and not for 9",
     2,
     {{1, 0, 10, 1}, {2, 1, 5, 2}, {3, 2, 9, 1}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 15}},
     {{1, 0}, {2, 10}, {3, 15}}},
    {"reservations are not kept: job 1 ends at 5, not at its estimate of 20, and the pass at 5 "
     "starts job 2 and gives job 3 the time after it",
     2,
     {{1, 0, 5, 2, 20}, {2, 1, 5, 2}, {3, 1, 5, 1}},
     {{1, 0}, {2, 5}, {3, 10}},
     {{1, 0}, {2, 5}, {3, 10}},
     {{1, 0}, {2, 5}, {3, 10}}},
};

TEST(BaselineRules, EachRuleOnAHandMadeTrace) {
  for (const RuleCase& rule : kRuleCases) {
    SCOPED_TRACE(rule.rule);
    const TaskFile tasks = read_trace(make_trace(rule.machine_size, rule.rows));
    const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
    EXPECT_EQ(start_times(simulate(jobs.jobs, tasks.m, QueuePolicy::kFcfs)), rule.fcfs_starts);
    EXPECT_EQ(start_times(simulate(jobs.jobs, tasks.m, QueuePolicy::kEasy)), rule.easy_starts);
    EXPECT_EQ(start_times(simulate(jobs.jobs, tasks.m, QueuePolicy::kConservative)),
              rule.conservative_starts);
  }
}

// Job 1 holds the whole machine until 100; at 100 each order puts another of
// the jobs waiting first: job 2 by submit time, 7 by estimate (tied with 8,
// which came later), 4 by width (tied with 5 and 8, which came later), 8 by
// estimate times width, 6 by (w/r)^3*n, 5 as the serial job of the highest
// w/r, and 3 by log10(r)*n + 870*log10(s). wfp3 and unicef order the queue
// afresh at each pass. EASY and conservative backfilling start later jobs
// in the order's gaps (under submit, wfp3 and f1 order); on this trace they
// agree, and the rule cases above show where they part. Every schedule, as
// tessivo-schedule writes it.
TEST(BaselineRules, EachOrderAndPolicyOnOneTrace) {
  const TaskFile tasks = read_trace(make_trace(4, {{1, 0, 100, 4},
                                                  {2, 90, 50, 4},
                                                  {3, 91, 8, 2},
                                                  {4, 93, 30, 1},
                                                  {5, 96, 5, 1},
                                                  {6, 97, 3, 4},
                                                  {7, 98, 2, 2},
                                                  {8, 99, 2, 1}}));
  const struct {
    QueuePolicy policy;
    QueueOrder order;
    const char* schedule;
  } cases[] = {
      {QueuePolicy::kFcfs, QueueOrder::kSubmit,
       "1 0 100 0 1 2 3\n2 100 150 0 1 2 3\n3 150 158 0 1\n4 150 180 2\n"
       "5 150 155 3\n6 180 183 0 1 2 3\n7 183 185 0 1\n8 183 185 2\n"},
      {QueuePolicy::kFcfs, QueueOrder::kSjf,
       "1 0 100 0 1 2 3\n7 100 102 0 1\n8 100 102 2\n6 102 105 0 1 2 3\n"
       "5 105 110 0\n3 105 113 1 2\n4 105 135 3\n2 135 185 0 1 2 3\n"},
      {QueuePolicy::kFcfs, QueueOrder::kSmallest,
       "1 0 100 0 1 2 3\n4 100 130 0\n5 100 105 1\n8 100 102 2\n"
       "3 102 110 2 3\n7 110 112 1 2\n2 130 180 0 1 2 3\n6 180 183 0 1 2 3\n"},
      {QueuePolicy::kFcfs, QueueOrder::kSaf,
       "1 0 100 0 1 2 3\n8 100 102 0\n7 100 102 1 2\n5 100 105 3\n"
       "6 105 108 0 1 2 3\n3 108 116 0 1\n4 108 138 2\n2 138 188 0 1 2 3\n"},
      {QueuePolicy::kFcfs, QueueOrder::kWfp3,
       "1 0 100 0 1 2 3\n6 100 103 0 1 2 3\n7 103 105 0 1\n8 103 105 2\n"
       "3 105 113 0 1\n5 105 110 2\n2 113 163 0 1 2 3\n4 163 193 0\n"},
      {QueuePolicy::kFcfs, QueueOrder::kUnicef,
       "1 0 100 0 1 2 3\n5 100 105 0\n8 100 102 1\n4 100 130 2\n"
       "7 102 104 1 3\n3 104 112 1 3\n6 130 133 0 1 2 3\n2 133 183 0 1 2 3\n"},
      {QueuePolicy::kFcfs, QueueOrder::kF1,
       "1 0 100 0 1 2 3\n3 100 108 0 1\n2 108 158 0 1 2 3\n4 158 188 0\n"
       "5 158 163 1\n6 188 191 0 1 2 3\n7 191 193 0 1\n8 191 193 2\n"},
      {QueuePolicy::kEasy, QueueOrder::kSubmit,
       "1 0 100 0 1 2 3\n2 100 150 0 1 2 3\n3 150 158 0 1\n4 150 180 2\n"
       "5 150 155 3\n8 155 157 3\n7 158 160 0 1\n6 180 183 0 1 2 3\n"},
      {QueuePolicy::kEasy, QueueOrder::kSjf,
       "1 0 100 0 1 2 3\n7 100 102 0 1\n8 100 102 2\n6 102 105 0 1 2 3\n"
       "5 105 110 0\n3 105 113 1 2\n4 105 135 3\n2 135 185 0 1 2 3\n"},
      {QueuePolicy::kEasy, QueueOrder::kSmallest,
       "1 0 100 0 1 2 3\n4 100 130 0\n5 100 105 1\n8 100 102 2\n"
       "3 102 110 2 3\n7 110 112 1 2\n2 130 180 0 1 2 3\n6 180 183 0 1 2 3\n"},
      {QueuePolicy::kEasy, QueueOrder::kSaf,
       "1 0 100 0 1 2 3\n8 100 102 0\n7 100 102 1 2\n5 100 105 3\n"
       "6 105 108 0 1 2 3\n3 108 116 0 1\n4 108 138 2\n2 138 188 0 1 2 3\n"},
      {QueuePolicy::kEasy, QueueOrder::kWfp3,
       "1 0 100 0 1 2 3\n6 100 103 0 1 2 3\n7 103 105 0 1\n8 103 105 2\n"
       "5 103 108 3\n3 105 113 0 1\n2 113 163 0 1 2 3\n4 163 193 0\n"},
      {QueuePolicy::kEasy, QueueOrder::kUnicef,
       "1 0 100 0 1 2 3\n5 100 105 0\n8 100 102 1\n4 100 130 2\n"
       "7 102 104 1 3\n3 104 112 1 3\n6 130 133 0 1 2 3\n2 133 183 0 1 2 3\n"},
      {QueuePolicy::kEasy, QueueOrder::kF1,
       "1 0 100 0 1 2 3\n3 100 108 0 1\n5 100 105 2\n8 100 102 3\n"
       "7 105 107 2 3\n2 108 158 0 1 2 3\n4 158 188 0\n6 188 191 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kSubmit,
       "1 0 100 0 1 2 3\n2 100 150 0 1 2 3\n3 150 158 0 1\n4 150 180 2\n"
       "5 150 155 3\n8 155 157 3\n7 158 160 0 1\n6 180 183 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kSjf,
       "1 0 100 0 1 2 3\n7 100 102 0 1\n8 100 102 2\n6 102 105 0 1 2 3\n"
       "5 105 110 0\n3 105 113 1 2\n4 105 135 3\n2 135 185 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kSmallest,
       "1 0 100 0 1 2 3\n4 100 130 0\n5 100 105 1\n8 100 102 2\n"
       "3 102 110 2 3\n7 110 112 1 2\n2 130 180 0 1 2 3\n6 180 183 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kSaf,
       "1 0 100 0 1 2 3\n8 100 102 0\n7 100 102 1 2\n5 100 105 3\n"
       "6 105 108 0 1 2 3\n3 108 116 0 1\n4 108 138 2\n2 138 188 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kWfp3,
       "1 0 100 0 1 2 3\n6 100 103 0 1 2 3\n7 103 105 0 1\n8 103 105 2\n"
       "5 103 108 3\n3 105 113 0 1\n2 113 163 0 1 2 3\n4 163 193 0\n"},
      {QueuePolicy::kConservative, QueueOrder::kUnicef,
       "1 0 100 0 1 2 3\n5 100 105 0\n8 100 102 1\n4 100 130 2\n"
       "7 102 104 1 3\n3 104 112 1 3\n6 130 133 0 1 2 3\n2 133 183 0 1 2 3\n"},
      {QueuePolicy::kConservative, QueueOrder::kF1,
       "1 0 100 0 1 2 3\n3 100 108 0 1\n5 100 105 2\n8 100 102 3\n"
       "7 105 107 2 3\n2 108 158 0 1 2 3\n4 158 188 0\n6 188 191 0 1 2 3\n"},
  };
  const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
  for (const auto& expected : cases) {
    SCOPED_TRACE(name(expected.policy, expected.order));
    Report out;
    simulate_baseline(jobs.jobs, tasks.m, expected.policy, expected.order,
                      [&](const BaselineJob& job, std::int64_t start,
                          std::span<const std::int32_t> processors) {
                        write_schedule_line(out, job.id, start, start + job.run_time, processors);
                      });
    out.flush();
    EXPECT_EQ(out.text(), expected.schedule);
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

TEST(FreeProfile, EarliestFitLooksPastEachStepThatHasTooFew) {
  // From now = 10: 1 free, 3 from 20, 1 again from 25 (a reservation of 2
  // during [25, 30)), all 4 from 40.
  FreeProfile profile;
  profile.reset(10, 1);
  profile.add_release(20, 2);
  profile.add_release(40, 1);
  profile.reserve(20, 0, 5);  // a job of no processors changes nothing
  EXPECT_EQ(profile.earliest_fit(3, 5), 20);
  profile.reserve(25, 2, 5);
  const struct {
    std::int64_t width, length, fit;
  } cases[] = {
      {1, 1000, 10},  // one is always free
      {2, 5, 20},     // [20, 25) ends as the reservation begins
      {2, 6, 30},     // ... [20, 26) does not
      {3, 5, 20},
      {3, 6, 30},
      {4, 1, 40},
  };
  for (const auto& fit : cases) {
    EXPECT_EQ(profile.earliest_fit(fit.width, fit.length), fit.fit) << fit.width << " for " << fit.length;
  }
  // Moved on to 27, in the reservation: 1 free until 30.
  profile.advance(27);
  EXPECT_EQ(profile.earliest_fit(1, 1), 27);
  EXPECT_EQ(profile.earliest_fit(2, 1), 30);
}

// A comparison of the rules changed from `<` to `<=` at a tie, which the
// random traces must tell apart from the rules themselves.
enum class TieChange {
  kNone,
  kScore,       // a job goes before another of an equal score, whatever their submit times and ids
  kWindowEnd,   // a conservative window [t, t + r) blocked by a reservation that starts at t + r
  kShadowTime,  // under easy, a job ending exactly at the shadow time not backfilled
  kExtra,       // under easy, a job as wide as the extra processors not backfilled on them
  kFits,        // under fcfs and easy, a job as wide as the free processors not started
};

// A job's score, as the table of orders writes it, and its group (unicef's
// serial jobs first).
std::pair<int, double> plain_score(QueueOrder order, const BaselineJob& job, std::int64_t now) {
  const double s = job.submit, r = job.estimate, n = job.width;
  const double w = static_cast<double>(now - job.submit);
  const auto log10_or_0 = [](double x) { return x < 1 ? 0.0 : std::log10(x); };
  switch (order) {
    case QueueOrder::kSubmit: return {0, s};
    case QueueOrder::kSjf: return {0, r};
    case QueueOrder::kSmallest: return {0, n};
    case QueueOrder::kSaf: return {0, r * n};
    case QueueOrder::kWfp3: return {0, -(w / r) * (w / r) * (w / r) * n};
    case QueueOrder::kUnicef: return job.width == 1 ? std::pair{0, -w / r} : std::pair{1, -w / (std::log2(n) * r)};
    case QueueOrder::kF1: return {0, log10_or_0(r) * n + 870 * log10_or_0(s)};
  }
  return {0, 0};
}

// The passes as plainly as they can be written: the queue ordered at every
// pass by picking the first job again and again, a scan of every processor,
// the running jobs sorted afresh, and under conservative backfilling a count
// of the free processors at every second of the pass's future, with every
// waiting job's reservation.
std::map<std::int32_t, Started> plain_simulation(const std::vector<BaselineJob>& jobs,
                                                 std::int32_t machine_size, QueuePolicy policy,
                                                 QueueOrder order = QueueOrder::kSubmit,
                                                 TieChange change = TieChange::kNone) {
  std::map<std::int32_t, Started> result;
  std::vector<std::size_t> waiting;  // in arrival order
  std::vector<std::size_t> running;
  std::vector<bool> busy(static_cast<std::size_t>(machine_size), false);
  const auto end_of = [&](std::size_t job) { return result[jobs[job].id].start + jobs[job].run_time; };
  const auto estimated_end_of = [&](std::size_t job) {
    return result[jobs[job].id].start + jobs[job].estimate;
  };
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
    while (arrived < jobs.size() && jobs[arrived].submit == now) waiting.push_back(arrived++);

    // The queue: the first job again and again among those left.
    const auto goes_before = [&](std::size_t a, std::size_t b) {
      const auto [group_a, score_a] = plain_score(order, jobs[a], now);
      const auto [group_b, score_b] = plain_score(order, jobs[b], now);
      if (group_a != group_b) return group_a < group_b;
      if (change == TieChange::kScore ? score_a <= score_b : score_a < score_b) return true;
      if (score_a != score_b) return false;
      return jobs[a].submit != jobs[b].submit ? jobs[a].submit < jobs[b].submit : jobs[a].id < jobs[b].id;
    };
    std::vector<std::size_t> queue;
    std::vector<std::size_t> left = waiting;
    while (!left.empty()) {
      std::size_t first = 0;
      for (std::size_t k = 1; k < left.size(); ++k) {
        if (goes_before(left[k], left[first])) first = k;
      }
      queue.push_back(left[first]);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(first));
    }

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
      waiting.erase(std::find(waiting.begin(), waiting.end(), job));
    };

    if (policy == QueuePolicy::kConservative) {
      // free[k]: the processors free during second now + k.
      std::int64_t horizon = 1;
      for (const std::size_t job : running) horizon = std::max(horizon, estimated_end_of(job) - now);
      for (const std::size_t job : queue) horizon += jobs[job].estimate;
      std::vector<std::int64_t> free(static_cast<std::size_t>(horizon), machine_size);
      for (const std::size_t job : running) {
        for (std::int64_t t = now; t < estimated_end_of(job); ++t) free[t - now] -= jobs[job].width;
      }
      for (const std::size_t job : queue) {
        const std::int64_t width = jobs[job].width;
        const std::int64_t length = jobs[job].estimate + (change == TieChange::kWindowEnd ? 1 : 0);
        // The first second t whose window has enough at every second: a
        // second without enough rules out every window over it.
        std::int64_t t = 0;
        for (std::int64_t k = 0; k < std::min(t + length, horizon); ++k) {
          if (free[k] < width) t = k + 1;
        }
        for (std::int64_t k = t; k < t + jobs[job].estimate; ++k) free[k] -= width;
        if (t == 0) start(job);
      }
      continue;
    }
    const auto fits = [&](std::int64_t width, std::int64_t free) {
      return change == TieChange::kFits ? width < free : width <= free;
    };
    std::size_t head = 0;
    while (head < queue.size() && fits(jobs[queue[head]].width, free_count())) start(queue[head++]);
    if (policy != QueuePolicy::kEasy || head == queue.size()) continue;
    std::vector<std::size_t> by_estimated_end = running;
    std::sort(by_estimated_end.begin(), by_estimated_end.end(), [&](std::size_t a, std::size_t b) {
      return estimated_end_of(a) != estimated_end_of(b) ? estimated_end_of(a) < estimated_end_of(b)
                                                        : jobs[a].id < jobs[b].id;
    });
    const BaselineJob& first = jobs[queue[head]];
    std::int64_t available = free_count();
    std::int64_t shadow = now;
    for (const std::size_t job : by_estimated_end) {
      available += jobs[job].width;
      if (available >= first.width) {
        shadow = estimated_end_of(job);
        break;
      }
    }
    std::int64_t extra = available - first.width;
    for (std::size_t k = head + 1; k < queue.size(); ++k) {
      const BaselineJob& job = jobs[queue[k]];
      const bool ends_by_shadow = change == TieChange::kShadowTime ? now + job.estimate < shadow
                                                                   : now + job.estimate <= shadow;
      const bool on_extra = change == TieChange::kExtra ? job.width < extra : job.width <= extra;
      if (job.width <= free_count() && (ends_by_shadow || on_extra)) {
        if (!ends_by_shadow) extra -= job.width;
        start(queue[k]);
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
    for (const QueuePolicy policy : kPolicies) {
      for (const QueueOrder order : kOrders) {
        ASSERT_EQ(simulate(jobs.jobs, tasks.m, policy, order).by_id,
                  plain_simulation(jobs.jobs, tasks.m, policy, order))
            << name(policy, order);
      }
    }
  }
}

// The random traces above hold ties enough that each rule changed from `<`
// to `<=` (or back) at a tie gives another schedule on some of them: under
// every order and policy, a tie in score not broken by submit time and id;
// under conservative backfilling, a window that ends as a reservation
// begins; under easy, a job that ends exactly at the shadow time, or as
// wide as the extra processors; under fcfs and easy, a job exactly as wide
// as the free processors.
TEST(BaselineProperty, TheRandomTracesTellEachRuleFromItsChangeAtATie) {
  struct Change {
    TieChange change;
    QueuePolicy policy;
    QueueOrder order;
  };
  std::vector<Change> changes = {{TieChange::kWindowEnd, QueuePolicy::kConservative, QueueOrder::kSubmit},
                                 {TieChange::kShadowTime, QueuePolicy::kEasy, QueueOrder::kSubmit},
                                 {TieChange::kExtra, QueuePolicy::kEasy, QueueOrder::kSubmit},
                                 {TieChange::kFits, QueuePolicy::kFcfs, QueueOrder::kSubmit},
                                 {TieChange::kFits, QueuePolicy::kEasy, QueueOrder::kSubmit}};
  for (const QueuePolicy policy : kPolicies) {
    for (const QueueOrder order : kOrders) changes.push_back({TieChange::kScore, policy, order});
  }
  for (const Change& change : changes) {
    SCOPED_TRACE(name(change.policy, change.order) + ", change " +
                 std::to_string(static_cast<int>(change.change)));
    std::mt19937_64 random(20261215);
    bool told_apart = false;
    for (int round = 0; round < 2000 && !told_apart; ++round) {
      const TaskFile tasks = read_trace(random_trace(random, true));
      const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
      told_apart = simulate(jobs.jobs, tasks.m, change.policy, change.order).by_id !=
                   plain_simulation(jobs.jobs, tasks.m, change.policy, change.order, change.change);
    }
    EXPECT_TRUE(told_apart);
  }
}

std::string schedule_text(const std::vector<BaselineJob>& jobs, std::int32_t machine_size,
                          QueuePolicy policy, QueueOrder queue_order, LineOrder order) {
  Report out;
  HeldSchedule held;
  simulate_baseline(jobs, machine_size, policy, queue_order,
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
    for (const QueuePolicy policy : kPolicies) {
      for (const QueueOrder queue_order : kOrders) {
        for (const LineOrder order : {LineOrder::kStart, LineOrder::kId, LineOrder::kRandom}) {
          const std::string schedule = schedule_text(jobs.jobs, tasks.m, policy, queue_order, order);
          LineReader task_file;
          LineReader schedule_file;
          task_file.open_text(text);
          schedule_file.open_text(schedule);
          Report report;
          const int status = check_files(task_file, schedule_file, "t.swf", report);
          report.flush();
          ASSERT_EQ(status, 0) << name(policy, queue_order) << "\n" << text << "\n" << schedule << "\n"
                               << report.text();
          ASSERT_TRUE(report.text().ends_with("found no problem \n"));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessivo
