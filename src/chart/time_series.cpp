/*
 * Turns task times into signed changes, sorts and sums them into a step function over [from, to),
 * and replaces it by bucket means when it has too many points. Utilization adds a task's width at
 * its start and takes it away at its finish; the queue adds one at the ready time and takes it
 * away at the start. Both pass their events to the same summing code, which sorts them in place.
 */
#include "chart/time_series.h"

#include <algorithm>
#include <utility>

namespace tessivo {

namespace {

// At most this many points are drawn exactly; more are averaged over as many
// buckets.
constexpr std::size_t kMaxPoints = 4000;
constexpr std::int64_t kBuckets = 2000;

using Event = std::pair<std::int64_t, double>;  // time, change of the value

// The step function that `events` make, over [from, to), scaled by `scale`.
StepSeries steps(std::vector<Event>& events, std::int64_t from, std::int64_t to, double scale) {
  StepSeries series;
  if (to <= from) return series;
  // Pairs sort by time, then by change, so decreases come first at equal times. The values in
  // between never show, because equal times merge into one point below.
  std::sort(events.begin(), events.end());
  // Exact: one point where the value changes, from `from` on.
  std::vector<std::int64_t> times{from};
  std::vector<double> values{0};
  double value = 0;
  for (const auto& [time, change] : events) {
    value += change;
    if (time >= to) break;
    if (time <= from) {
      // Changes up to `from` collect in the first point, so tasks already under way there are
      // counted.
      values.front() = value;
    } else if (time == times.back()) {
      values.back() = value;
    } else {
      times.push_back(time);
      values.push_back(value);
    }
  }
  if (times.size() <= kMaxPoints) {
    for (double& v : values) v *= scale;
    series.times = std::move(times);
    series.values = std::move(values);
    return series;
  }
  // Averaged: the integral of the steps over each bucket, over its width.
  const std::int64_t width = std::max<std::int64_t>(1, (to - from + kBuckets - 1) / kBuckets);
  series.bucket = width;
  const std::size_t buckets = static_cast<std::size_t>((to - from + width - 1) / width);
  std::vector<double> area(buckets, 0);
  for (std::size_t k = 0; k < times.size(); ++k) {
    std::int64_t t = times[k];
    const std::int64_t end = k + 1 < times.size() ? times[k + 1] : to;
    // A constant stretch may cross several buckets, so it is cut at each bucket's end.
    while (t < end) {
      const std::size_t b = static_cast<std::size_t>((t - from) / width);
      const std::int64_t bucket_end = std::min(end, from + static_cast<std::int64_t>(b + 1) * width);
      area[b] += values[k] * static_cast<double>(bucket_end - t);
      t = bucket_end;
    }
  }
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::int64_t start = from + static_cast<std::int64_t>(b) * width;
    series.times.push_back(start);
    // The last bucket is divided by the part of it before `to`, or its mean would come out too
    // low.
    series.values.push_back(area[b] / static_cast<double>(std::min(width, to - start)) * scale);
  }
  return series;
}

}  // namespace

StepSeries utilization_over_time(std::span<const ScheduledTask> scheduled, std::int32_t m, std::int64_t from,
                                 std::int64_t to, TimePrecision precision) {
  if (m <= 0) return {};
  std::vector<Event> events;
  events.reserve(2 * scheduled.size());
  for (const ScheduledTask& task : scheduled) {
    if (task.finish <= task.start) continue;
    events.emplace_back(written_units(task.start, precision), task.width);
    events.emplace_back(written_units(task.finish, precision), -task.width);
  }
  return steps(events, from, to, 1.0 / m);
}

StepSeries queue_over_time(std::span<const ScheduledTask> scheduled, std::span<const ExactTime> unstarted,
                           std::int64_t from, std::int64_t to, TimePrecision precision) {
  std::vector<Event> events;
  events.reserve(2 * scheduled.size() + unstarted.size());
  for (const ScheduledTask& task : scheduled) {
    if (task.start <= task.ready) continue;
    events.emplace_back(written_units(task.ready, precision), 1);
    events.emplace_back(written_units(task.start, precision), -1);
  }
  // With no matching decrease, these tasks count until `to`.
  for (const ExactTime ready : unstarted) events.emplace_back(written_units(ready, precision), 1);
  return steps(events, from, to, 1.0);
}

}  // namespace tessivo
