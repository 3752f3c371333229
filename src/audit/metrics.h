#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "audit/audit.h"

namespace tessivo {

// Integer sums: exact for any count of 32-bit inputs (a product of two of
// them alone can exceed 2^62).
using WideSum = __int128;

std::string to_decimal(WideSum value);

// sum / count, correctly rounded to a double (as Python's int / int),
// whatever their size, for any count above 0 (0 otherwise).
double exact_quotient(WideSum sum, WideSum count);

// Mean, median (of an even count, the mean of the two middle values),
// percentiles and maximum of a quantity over the tasks; none of them
// without a task. A percentile P is by nearest rank: the value at rank
// ceil(P/100 * count) of the values in increasing order, counting from 1.
struct Distribution {
  std::optional<double> mean;
  std::optional<double> median;
  std::optional<double> p50;
  std::optional<double> p90;
  std::optional<double> p99;
  std::optional<double> max;

  bool operator==(const Distribution&) const = default;
};

// A quantity over the users: the mean over users of each user's mean, and
// the largest user mean.
struct UserMeans {
  double mean_of_means = 0;
  double max_mean = 0;

  bool operator==(const UserMeans&) const = default;
};

// The per-user figures, over the tasks with a user id (not -1).
struct UserFigures {
  std::int64_t count = 0;  // distinct user ids
  UserMeans wait;
  UserMeans bounded_slowdown;

  bool operator==(const UserFigures&) const = default;
};

// The numbers published for a schedule, over the lines that passed: each a
// task with ready time r, processing time p, width w, start s and finish f.
// The sums and the times are exact (in microseconds, as every ExactTime);
// the distributions are in seconds.
struct Metrics {
  std::int64_t tasks = 0;
  WideSum area = 0;                          // sum of p*w
  std::optional<ExactTime> first_submit;     // min r
  std::optional<ExactTime> first_start;      // min s
  std::optional<ExactTime> last_finish;      // max f
  std::optional<ExactTime> makespan;         // last_finish - first_submit
  std::optional<double> utilization;         // area / (m * makespan), for m > 0 and makespan > 0
  Distribution wait;                         // s - r
  Distribution turnaround;                   // f - r
  Distribution slowdown;                     // turnaround / p, over tasks with p > 0
  std::int64_t slowdown_tasks = 0;
  Distribution bounded_slowdown;             // max(1, turnaround / max(p, tau))
  double tau = 10;
  WideSum sum_completion = 0;  // sum of f
  WideSum sum_turnaround = 0;  // sum of f - r
  std::optional<UserFigures> users;  // none when no task has a user id

  bool operator==(const Metrics&) const = default;
};

// The measures of one task with ready time r, processing time p, start s
// and finish f: computed here only, so that the metrics, the jobs table, the
// pages and the per-task tables agree to the last bit.
struct TaskMeasures {
  ExactTime wait = 0;                    // s - r
  ExactTime turnaround = 0;              // f - r
  std::optional<double> slowdown;        // (f - r) / p, for p > 0
  double bounded_slowdown = 1;           // max(1, (f - r) / max(p, tau))
};

// Whether `tau`, the bounded-slowdown threshold in seconds, is one the
// metrics take: a positive, finite number.
inline bool valid_tau(double tau) { return std::isfinite(tau) && tau > 0; }

// max(1, turnaround / max(duration, tau)), correctly rounded: the times in
// microseconds, `tau` in seconds (the double as given, exactly).
double bounded_slowdown(ExactTime turnaround, ExactTime duration, double tau);

// `tau` is in seconds.
inline TaskMeasures task_measures(const ScheduledTask& task, double tau) {
  TaskMeasures measures;
  measures.wait = task.start - task.ready;
  measures.turnaround = task.finish - task.ready;
  const double turnaround = static_cast<double>(measures.turnaround);
  const double duration = static_cast<double>(task.duration);
  if (task.duration > 0) measures.slowdown = turnaround / duration;
  measures.bounded_slowdown = bounded_slowdown(measures.turnaround, task.duration, tau);
  return measures;
}

// The metrics of the `scheduled` tasks on a machine of `m` processors; `tau` is the
// bounded-slowdown threshold.
Metrics compute_metrics(std::span<const ScheduledTask> scheduled, std::int32_t m, double tau);

}  // namespace tessivo
