#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "audit/metrics.h"

namespace tessivo {

// The metrics a schedule is measured by, each named once: its key (in the
// JSON document, the summary and Python), its label for a person (tables
// and pages), its unit, and its rule, the formula tessivo-report(1)
// defines it by (r ready time, p processing time, w width, s start, f
// finish, m processors). Every output that names a metric reads it here.

enum class MetricUnit : std::uint8_t {
  kCount,
  kSeconds,
  kProcessorSeconds,
  kRatio,
};

// One value, or a distribution over the tasks (mean, median, percentiles,
// maximum).
enum class MetricShape : std::uint8_t { kValue, kDistribution };

// The metrics, in the order of the JSON document.
enum class MetricKey : std::uint8_t {
  kTasks,
  kArea,
  kFirstSubmit,
  kFirstStart,
  kLastFinish,
  kMakespan,
  kUtilization,
  kWait,
  kTurnaround,
  kSlowdown,
  kBoundedSlowdown,
  kSumCompletion,
  kSumTurnaround,
};

struct MetricDefinition {
  MetricKey id;
  std::string_view key;
  std::string_view label;
  MetricUnit unit;
  MetricShape shape;
  std::string_view rule;
};

// Every metric, in the order of the JSON document.
std::span<const MetricDefinition> metric_definitions();
const MetricDefinition& metric_definition(MetricKey key);

// "count", "seconds", "processor seconds", "ratio": a unit's name.
std::string_view metric_unit_name(MetricUnit unit);

// "(s)" for a time, "(processor s)" for an area, empty otherwise: what a
// table's heading adds to a label.
std::string_view unit_suffix(MetricUnit unit);

// The statistics of a distribution, in the order of the JSON document.
enum class Statistic : std::uint8_t { kMean, kMedian, kP90, kP99, kMax };
std::string_view statistic_key(Statistic statistic);  // "mean", "median", "p90", "p99", "max"

// One number of the metrics: a value metric, or a statistic of a
// distribution.
struct MetricColumn {
  MetricKey metric;
  std::optional<Statistic> statistic;

  // "mean_wait", "makespan": its key where a flat table names it.
  std::string key() const;
  // "mean wait", "makespan": its header for a person.
  std::string header() const;
};

// The number of `column` in `metrics`, in seconds for a time; none where
// it does not exist (no task, no makespan).
std::optional<double> metric_number(const Metrics& metrics, const MetricColumn& column);

// A value metric as the documents write it: none, a whole count, a time
// or an area held exactly (`ticks` of `ticks_per_second`), or a ratio.
struct MetricValue {
  enum class Kind : std::uint8_t { kNone, kExact, kRatio };
  Kind kind = Kind::kNone;
  WideSum ticks = 0;
  std::int64_t ticks_per_second = 1;
  double ratio = 0;
};
MetricValue metric_value(const Metrics& metrics, MetricKey key);

// The distribution of a distribution metric.
const Distribution& metric_distribution(const Metrics& metrics, MetricKey key);

// What a distribution states after its statistics, where it states more:
// the slowdown the tasks it is over ("tasks", a count), the bounded slowdown
// its threshold ("tau", a number of seconds).
struct DistributionExtra {
  std::string_view key;
  std::optional<std::int64_t> count;  // a count, or else
  double number = 0;                  // a number
};
std::optional<DistributionExtra> distribution_extra(const Metrics& metrics, MetricKey key);

}  // namespace tessivo
