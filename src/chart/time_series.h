#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audit/audit.h"

namespace tessivo {

// A quantity over time, as a step function: each point holds its value from
// its time until the next point's. When the quantity changes more often than
// a chart can show, it is the mean over equal buckets instead.
struct StepSeries {
  std::vector<std::int64_t> times;
  std::vector<double> values;
  std::int64_t bucket = 0;  // the width of the buckets averaged over, 0 when exact
};

// The series count time in the units of `precision`, as a chart does:
// [from, to) and the points' times.

// The busy processors over time, as a fraction of `m`, from the scheduled tasks that
// overlap [from, to). Empty when m <= 0.
StepSeries utilization_over_time(std::span<const ScheduledTask> scheduled, std::int32_t m, std::int64_t from,
                                 std::int64_t to, TimePrecision precision);

// The tasks waiting over time: ready, and not started yet; `unstarted` are
// the ready times of tasks that never start, waiting to the end.
StepSeries queue_over_time(std::span<const ScheduledTask> scheduled, std::span<const ExactTime> unstarted,
                           std::int64_t from, std::int64_t to, TimePrecision precision);

}  // namespace tessivo
