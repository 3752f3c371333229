#include "audit/metrics.h"

#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// A run from ready time, processing time, width and start.
ScheduledTask run(std::int32_t ready, std::int32_t duration, std::int32_t width, std::int32_t start) {
  return {0, ready, duration, width, start, start + duration};
}

TEST(Metrics, OddCountByHand) {
  // Waits 0, 5, 20; turnarounds 10, 25, 20; p = 10, 20, 0.
  const std::vector<ScheduledTask> runs = {run(0, 10, 2, 0), run(5, 20, 1, 10), run(10, 0, 4, 30)};
  const Metrics m = compute_metrics(runs, 4, 10);
  EXPECT_EQ(m.tasks, 3);
  EXPECT_EQ(to_decimal(m.area), "40");
  EXPECT_EQ(m.first_submit, 0);
  EXPECT_EQ(m.first_start, 0);
  EXPECT_EQ(m.last_finish, 30);
  EXPECT_EQ(m.makespan, 30);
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
  EXPECT_EQ(to_decimal(m.sum_completion), "70");
  EXPECT_EQ(to_decimal(m.sum_turnaround), "55");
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
  EXPECT_EQ(m.makespan, 5);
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

}  // namespace
}  // namespace tessivo
