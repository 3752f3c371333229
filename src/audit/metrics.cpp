#include "audit/metrics.h"

#include <algorithm>
#include <vector>

namespace tessivo {

namespace {

// The distribution of `values`, which it reorders.
template <class T>
Distribution distribution_of(std::vector<T>& values, long double sum) {
  Distribution d;
  if (values.empty()) return d;
  const std::size_t count = values.size();
  d.mean = static_cast<double>(sum / static_cast<long double>(count));
  d.max = static_cast<double>(*std::max_element(values.begin(), values.end()));
  const std::size_t middle = count / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const T upper = values[middle];
  if (count % 2 == 1) {
    d.median = static_cast<double>(upper);
  } else {
    const T lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    d.median = static_cast<double>((static_cast<long double>(lower) + upper) / 2);
  }
  return d;
}

}  // namespace

std::string to_decimal(WideSum value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  unsigned __int128 magnitude =
      negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  while (magnitude > 0) {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

Metrics compute_metrics(std::span<const ScheduledTask> scheduled, std::int32_t m, double tau) {
  Metrics metrics;
  metrics.tau = tau;
  metrics.tasks = static_cast<std::int64_t>(scheduled.size());
  if (scheduled.empty()) return metrics;

  std::vector<std::int64_t> waits;
  std::vector<std::int64_t> turnarounds;
  std::vector<double> slowdowns;
  std::vector<double> bounded;
  waits.reserve(scheduled.size());
  turnarounds.reserve(scheduled.size());
  slowdowns.reserve(scheduled.size());
  bounded.reserve(scheduled.size());
  WideSum sum_wait = 0;
  long double sum_slowdown = 0;
  long double sum_bounded = 0;
  std::int64_t first_submit = scheduled.front().ready;
  std::int64_t first_start = scheduled.front().start;
  std::int64_t last_finish = scheduled.front().finish;
  for (const ScheduledTask& task : scheduled) {
    const std::int64_t wait = std::int64_t{task.start} - task.ready;
    const std::int64_t turnaround = std::int64_t{task.finish} - task.ready;
    metrics.area += WideSum{task.duration} * task.width;
    metrics.sum_completion += task.finish;
    metrics.sum_turnaround += turnaround;
    sum_wait += wait;
    first_submit = std::min<std::int64_t>(first_submit, task.ready);
    first_start = std::min<std::int64_t>(first_start, task.start);
    last_finish = std::max<std::int64_t>(last_finish, task.finish);
    waits.push_back(wait);
    turnarounds.push_back(turnaround);
    if (task.duration > 0) {
      const double slowdown = static_cast<double>(turnaround) / task.duration;
      slowdowns.push_back(slowdown);
      sum_slowdown += slowdown;
    }
    const double bound = std::max(1.0, static_cast<double>(turnaround) /
                                           std::max(static_cast<double>(task.duration), tau));
    bounded.push_back(bound);
    sum_bounded += bound;
  }
  metrics.first_submit = first_submit;
  metrics.first_start = first_start;
  metrics.last_finish = last_finish;
  metrics.makespan = last_finish - first_submit;
  if (m > 0 && *metrics.makespan > 0) {
    metrics.utilization = static_cast<double>(static_cast<long double>(metrics.area) /
                                              (static_cast<long double>(m) * *metrics.makespan));
  }
  metrics.wait = distribution_of(waits, static_cast<long double>(sum_wait));
  metrics.turnaround = distribution_of(turnarounds, static_cast<long double>(metrics.sum_turnaround));
  metrics.slowdown_tasks = static_cast<std::int64_t>(slowdowns.size());
  metrics.slowdown = distribution_of(slowdowns, sum_slowdown);
  metrics.bounded_slowdown = distribution_of(bounded, sum_bounded);
  return metrics;
}

}  // namespace tessivo
