#include "audit/metrics.h"
#include "audit/exact_sum.h"
#include "audit/metric_table.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// A run from ready time, processing time, width and start, in seconds.
ScheduledTask run(std::int32_t ready, std::int32_t duration, std::int32_t width, std::int32_t start) {
  return {0, exact_seconds(ready), exact_seconds(duration), width, exact_seconds(start), exact_seconds(start + duration)};
}

TEST(Metrics, OddCountByHand) {
  // Waits 0, 5, 20; turnarounds 10, 25, 20; p = 10, 20, 0.
  const std::vector<ScheduledTask> runs = {run(0, 10, 2, 0), run(5, 20, 1, 10), run(10, 0, 4, 30)};
  const Metrics m = compute_metrics(runs, 4, 10);
  EXPECT_EQ(m.tasks, 3);
  EXPECT_EQ(to_decimal(m.area), "40000000");  // processor-microseconds
  EXPECT_EQ(m.first_submit, 0);
  EXPECT_EQ(m.first_start, 0);
  EXPECT_EQ(m.last_finish, exact_seconds(30));
  EXPECT_EQ(m.makespan, exact_seconds(30));
  EXPECT_DOUBLE_EQ(*m.utilization, 40.0 / (4 * 30));
  EXPECT_DOUBLE_EQ(*m.wait.mean, 25.0 / 3);
  EXPECT_EQ(m.wait.median, 5);
  EXPECT_EQ(m.wait.max, 20);
  EXPECT_EQ(m.turnaround.median, 20);
  EXPECT_EQ(m.turnaround.max, 25);
  // The task of time 0 has no slowdown; its bounded slowdown is 20/10.
  EXPECT_EQ(m.slowdown_tasks, 2);
  EXPECT_DOUBLE_EQ(*m.slowdown.mean, (1.0 + 1.25) / 2);
  EXPECT_DOUBLE_EQ(*m.slowdown.median, (1.0 + 1.25) / 2);
  EXPECT_DOUBLE_EQ(*m.bounded_slowdown.mean, (1.0 + 1.25 + 2.0) / 3);
  EXPECT_EQ(m.bounded_slowdown.median, 1.25);
  EXPECT_EQ(m.bounded_slowdown.max, 2.0);
  EXPECT_EQ(to_decimal(m.sum_completion), "70000000");
  EXPECT_EQ(to_decimal(m.sum_turnaround), "55000000");
}

TEST(Metrics, EvenCountMedianIsTheMeanOfTheMiddleTwo) {
  const std::vector<ScheduledTask> runs = {run(0, 4, 1, 1), run(0, 4, 1, 2), run(0, 4, 1, 10),
                                     run(0, 4, 1, 100)};
  const Metrics m = compute_metrics(runs, 1, 10);
  EXPECT_EQ(m.wait.median, 6);  // (2 + 10) / 2
  EXPECT_EQ(m.turnaround.median, 10);
  // Bounded slowdown with tau above every p: turnaround / tau, at least 1:
  // 1, 1, 1.4 and 10.4.
  EXPECT_DOUBLE_EQ(*m.bounded_slowdown.median, 1.2);
  EXPECT_DOUBLE_EQ(*m.bounded_slowdown.max, 10.4);
}

TEST(Metrics, OneTaskNoMachineAndNoTask) {
  const std::vector<ScheduledTask> one = {run(7, 3, 2, 9)};
  Metrics m = compute_metrics(one, 0, 10);
  EXPECT_EQ(m.makespan, exact_seconds(5));
  EXPECT_FALSE(m.utilization.has_value());  // m = 0
  EXPECT_EQ(m.wait.mean, 2);
  EXPECT_EQ(m.wait.median, 2);
  EXPECT_EQ(m.wait.max, 2);
  EXPECT_DOUBLE_EQ(*m.slowdown.max, 5.0 / 3);

  m = compute_metrics({}, 8, 10);
  EXPECT_EQ(m.tasks, 0);
  EXPECT_EQ(to_decimal(m.area), "0");
  EXPECT_FALSE(m.first_submit || m.makespan || m.utilization || m.wait.mean || m.wait.median ||
               m.wait.max || m.slowdown.mean || m.bounded_slowdown.max);
}

// Sums stay exact where 64 bits would overflow.
TEST(Metrics, WideSums) {
  const std::int32_t big = 2147483647;
  const std::vector<ScheduledTask> runs(4, ScheduledTask{1, -big - 1, big, big, -1, big - 1});
  const Metrics m = compute_metrics(runs, big, 10);
  EXPECT_EQ(to_decimal(m.area), "18446744056529682436");  // 4 * (2^31 - 1)^2
  EXPECT_EQ(to_decimal(m.sum_turnaround), "17179869176");  // 4 * (2^32 - 2)
  EXPECT_EQ(to_decimal(WideSum{-5}), "-5");
}

// A mean or a ratio is the exact quotient correctly rounded, as Python's
// int / int gives it, however wide the sum: a sum of microseconds passes
// 2^53 on a large trace.
TEST(Metrics, QuotientsAreCorrectlyRounded) {
  EXPECT_EQ(exact_quotient((WideSum{1} << 80) + 1, 3), 4.029752732048764e+23);
  EXPECT_EQ(exact_quotient(-(WideSum{10'000'000'000'000} * 1'000'000'000 + 7), 10'000'000'000'003), -999999999.9997);
  EXPECT_EQ(exact_quotient((WideSum{1} << 53) + 1, 1), 9007199254740992.0);  // a tie, to even
  EXPECT_EQ(exact_quotient(WideSum{123456789123456789} * 1000 + 123, 1'000'000), 123456789123456.8);
  EXPECT_EQ(exact_quotient(5, 0), 0);
}

// max(1, turnaround / max(p, tau)) is the exact quotient correctly rounded,
// tau being the double given: for a tau whose microseconds are no double
// (7.7 s) as for one whose are (10 s), in whole seconds as with fractions.
TEST(Metrics, BoundedSlowdownIsTheExactQuotient) {
  struct Case {
    ExactTime turnaround, duration;
    double tau, expected;
  };
  const Case cases[] = {
      {29'000'000, 5'000'000, 7.7, 3.766233766233766},  // as 29 / 7.7 in seconds
      {29'500'000, 5'000'000, 7.7, 3.831168831168831},
      {29'500'001, 8'000'000, 7.7, 3.687500125},        // the duration above tau
      {3'000'000, 0, 0.3, 10.0},
      {12'345'678, 1'000'000, 1e-4, 12.345678},
      {25'000'000, 5'000'000, 10, 2.5},
      {1'000'000'000'000'007, 3, 1e300, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bounded_slowdown(c.turnaround, c.duration, c.tau), c.expected) << c.turnaround << " " << c.tau;
  }
}

// Percentiles by nearest rank (rank ceil(P/100 * count), from 1), beside the
// median, on odd and even counts and on one value.
TEST(Metrics, PercentilesByNearestRank) {
  struct Case {
    std::vector<std::int32_t> waits;
    double p50, p90, p99, median;
  };
  const Case cases[] = {
      {{1}, 1, 1, 1, 1},
      {{30, 10, 20}, 20, 30, 30, 20},               // ranks 2, 3, 3
      {{40, 10, 30, 20}, 20, 40, 40, 25},           // ranks 2, 4, 4; the median is between
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 4, 8, 9, 4.5},  // ranks 5, 9, 10
  };
  for (const Case& c : cases) {
    std::vector<ScheduledTask> runs;
    for (const std::int32_t wait : c.waits) runs.push_back(run(0, 1, 1, wait));
    const Metrics m = compute_metrics(runs, 1, 10);
    EXPECT_EQ(m.wait.p50, c.p50) << c.waits.size();
    EXPECT_EQ(m.wait.p90, c.p90) << c.waits.size();
    EXPECT_EQ(m.wait.p99, c.p99) << c.waits.size();
    EXPECT_EQ(m.wait.median, c.median) << c.waits.size();
  }
  // 200 values 1..200: p90 is the 180th, p99 the 198th.
  std::vector<ScheduledTask> runs;
  for (std::int32_t wait = 200; wait >= 1; --wait) runs.push_back(run(0, 1, 1, wait));
  const Metrics m = compute_metrics(runs, 1, 10);
  EXPECT_EQ(m.wait.p90, 180);
  EXPECT_EQ(m.wait.p99, 198);
  EXPECT_EQ(m.turnaround.p99, 199);
}

// Per-user figures: the mean over users of each user's mean, and the
// largest; tasks without a user id (-1) count for no user.
TEST(Metrics, PerUserFigures) {
  const auto of_user = [](ScheduledTask task, std::int32_t user) {
    task.user = user;
    return task;
  };
  // User 7: waits 0 and 10 (mean 5); user 3: wait 20; no user: wait 1000.
  // Bounded slowdowns (p = 10, tau 10): 1, 2, 3, 101.
  const std::vector<ScheduledTask> runs = {of_user(run(0, 10, 1, 0), 7), of_user(run(0, 10, 1, 10), 7),
                                           of_user(run(0, 10, 1, 20), 3), of_user(run(0, 10, 1, 1000), -1)};
  const Metrics m = compute_metrics(runs, 1, 10);
  ASSERT_TRUE(m.users);
  EXPECT_EQ(m.users->count, 2);
  EXPECT_DOUBLE_EQ(m.users->wait.mean_of_means, (5.0 + 20) / 2);
  EXPECT_DOUBLE_EQ(m.users->wait.max_mean, 20);
  EXPECT_DOUBLE_EQ(m.users->bounded_slowdown.mean_of_means, (1.5 + 3) / 2);
  EXPECT_DOUBLE_EQ(m.users->bounded_slowdown.max_mean, 3);

  const std::vector<ScheduledTask> single = {of_user(run(0, 10, 1, 4), 1), of_user(run(0, 10, 1, 8), 1)};
  const Metrics one = compute_metrics(single, 1, 10);
  ASSERT_TRUE(one.users);
  EXPECT_EQ(one.users->count, 1);
  EXPECT_DOUBLE_EQ(one.users->wait.mean_of_means, 6);
  EXPECT_DOUBLE_EQ(one.users->wait.max_mean, 6);

  const std::vector<ScheduledTask> anonymous = {run(0, 10, 1, 4)};  // user -1
  EXPECT_FALSE(compute_metrics(anonymous, 1, 10).users);
}

// The sum is the exact one rounded once, whatever the order: where adding
// in order loses digits, and at a tie decided by the digits below it.
TEST(ExactSum, RoundsTheExactSumOnce) {
  const struct {
    std::vector<double> values;
    double sum;
  } cases[] = {
      {{}, 0},
      {std::vector<double>(10, 0.1), 1.0},  // in order: 0.9999999999999999
      {{1, 1e100, 1, -1e100}, 2},
      {{1.0, 0x1p-53, 0x1p-106}, 1.0000000000000002},  // above the tie: up
      {{1.0, 0x1p-53, -0x1p-106}, 1.0},                // below it: down
      {{0x1p-53, 1.0}, 1.0},                            // the tie itself: to even
  };
  for (const auto& c : cases) {
    ExactSum sum;
    for (const double v : c.values) sum.add(v);
    EXPECT_EQ(sum.value(), c.sum) << c.values.size() << " values";
  }
}

// The manual page defines each metric; the table that every output reads
// must name the same ones, so that a metric added to one is not missing
// from the other.
TEST(MetricTable, ManualPageDefinesEveryMetric) {
  std::ifstream in(TESSIVO_SOURCE_DIR "/man/tessivo-report.1");
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const std::size_t begin = page.find(".SH METRICS");
  ASSERT_NE(begin, std::string::npos);
  // The names a definition lists are the words of the line after each ".TP".
  std::istringstream lines(page.substr(begin, page.find("\n.SH ", begin + 1) - begin));
  std::string names;
  for (std::string line, previous; std::getline(lines, line); previous = line) {
    if (previous == ".TP") names += line + " ";
  }
  for (char& c : names) {
    if (c == '"' || c == ',') c = ' ';
  }
  for (const MetricDefinition& metric : metric_definitions()) {
    std::string word = " ";
    word.append(metric.key).push_back(' ');
    const bool defined = names.find(word) != std::string::npos;
    EXPECT_TRUE(defined) << metric.key << " is not defined in tessivo-report(1)'s METRICS";
  }
}

}  // namespace
}  // namespace tessivo
