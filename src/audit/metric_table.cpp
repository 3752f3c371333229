/*
 * Gives the metrics of a schedule their words and picks their numbers out of a computed Metrics.
 * Two constant tables, indexed directly by enum value, supply keys, labels, units and rules, while
 * switches on the metric key choose the field to read. A number leaves by one of two routes:
 * metric_number rounds it to a double, in seconds for times, and metric_value keeps times, sums
 * and counts as exact integers, leaving distributions to metric_distribution. Nothing is kept
 * between calls.
 */
#include "audit/metric_table.h"

#include <iterator>

namespace tessivo {

namespace {

// The rows must stand in the order of MetricKey, since metric_definition uses the key as the index
// and does not look at `id`: kWait has the value 7 and so must be the eighth row. A row out of
// place would give one metric the label and unit of another.
constexpr MetricDefinition kMetrics[] = {
    {MetricKey::kTasks, "tasks", "tasks", MetricUnit::kCount, MetricShape::kValue,
     "the lines that passed"},
    {MetricKey::kArea, "area", "area", MetricUnit::kProcessorSeconds, MetricShape::kValue,
     "sum of p * w"},
    {MetricKey::kFirstSubmit, "first_submit", "first submit", MetricUnit::kSeconds,
     MetricShape::kValue, "min r"},
    {MetricKey::kFirstStart, "first_start", "first start", MetricUnit::kSeconds, MetricShape::kValue,
     "min s"},
    {MetricKey::kLastFinish, "last_finish", "last finish", MetricUnit::kSeconds, MetricShape::kValue,
     "max f"},
    {MetricKey::kMakespan, "makespan", "makespan", MetricUnit::kSeconds, MetricShape::kValue,
     "last_finish - first_submit"},
    {MetricKey::kUtilization, "utilization", "utilization", MetricUnit::kRatio, MetricShape::kValue,
     "area / (m * makespan)"},
    {MetricKey::kWait, "wait", "wait", MetricUnit::kSeconds, MetricShape::kDistribution, "s - r"},
    {MetricKey::kTurnaround, "turnaround", "turnaround", MetricUnit::kSeconds,
     MetricShape::kDistribution, "f - r"},
    {MetricKey::kSlowdown, "slowdown", "slowdown", MetricUnit::kRatio, MetricShape::kDistribution,
     "(f - r) / p, over the tasks with p > 0"},
    {MetricKey::kBoundedSlowdown, "bounded_slowdown", "bounded slowdown", MetricUnit::kRatio,
     MetricShape::kDistribution, "max(1, (f - r) / max(p, tau))"},
    {MetricKey::kSumCompletion, "sum_completion", "sum of completions", MetricUnit::kSeconds,
     MetricShape::kValue, "sum of f"},
    {MetricKey::kSumTurnaround, "sum_turnaround", "sum of turnarounds", MetricUnit::kSeconds,
     MetricShape::kValue, "sum of f - r"},
};

// Each unit's name and what a table's heading adds for it, by MetricUnit.
struct UnitWords {
  std::string_view name;
  // Carries its own leading space, so that a heading can append it as it is: "wait" and " (s)"
  // make "wait (s)".
  std::string_view suffix;
};
constexpr UnitWords kUnits[] = {
    {"count", ""},
    {"seconds", " (s)"},
    {"processor seconds", " (processor s)"},
    {"ratio", ""},
};
// kRatio is the last unit, with the value 3, so the table must have 4 rows. This catches a missing
// or extra row, but not two rows exchanged.
static_assert(std::size(kUnits) == static_cast<std::size_t>(MetricUnit::kRatio) + 1);

// An exact quantity of the metrics in seconds (a time, a sum of times, the
// area), correctly rounded.
double seconds_of(WideSum microseconds) { return exact_quotient(microseconds, kMicroseconds); }

// A missing time stays missing and does not turn into 0, which would read as a real time. A
// present one is widened and divided: 1500000 microseconds give 1.5.
std::optional<double> seconds_of(const std::optional<ExactTime>& time) {
  if (!time) return std::nullopt;
  return seconds_of(WideSum{*time});
}

// The distributions are already in seconds or ratios, so nothing is scaled here. A distribution
// over no tasks has empty fields, and that emptiness is passed on. kMedian reads the median and
// not p50, which can differ: for 1, 2, 3, 4 the median is 2.5 and p50 is 2.
std::optional<double> statistic_of(const Distribution& d, Statistic statistic) {
  switch (statistic) {
    case Statistic::kMean: return d.mean;
    case Statistic::kMedian: return d.median;
    case Statistic::kP90: return d.p90;
    case Statistic::kP99: return d.p99;
    case Statistic::kMax: return d.max;
  }
  return std::nullopt;
}

}  // namespace

// The span and the texts in it refer to static storage, so they stay valid for the whole run.
std::span<const MetricDefinition> metric_definitions() { return kMetrics; }

// The index is not checked: `key` must be one of the enumerators.
const MetricDefinition& metric_definition(MetricKey key) {
  return kMetrics[static_cast<std::size_t>(key)];
}

std::string_view metric_unit_name(MetricUnit unit) { return kUnits[static_cast<std::size_t>(unit)].name; }

std::string_view unit_suffix(MetricUnit unit) { return kUnits[static_cast<std::size_t>(unit)].suffix; }

std::string_view statistic_key(Statistic statistic) {
  switch (statistic) {
    case Statistic::kMean: return "mean";
    case Statistic::kMedian: return "median";
    case Statistic::kP90: return "p90";
    case Statistic::kP99: return "p99";
    case Statistic::kMax: return "max";
  }
  return "";
}

// A distribution metric without a statistic gets its bare key, such as "wait", although
// metric_number then gives the mean.
std::string MetricColumn::key() const {
  const std::string_view name = metric_definition(metric).key;
  if (!statistic) return std::string(name);
  return std::string(statistic_key(*statistic)) + "_" + std::string(name);
}

std::string MetricColumn::header() const {
  const std::string_view label = metric_definition(metric).label;
  if (!statistic) return std::string(label);
  return std::string(statistic_key(*statistic)) + " " + std::string(label);
}

// The result refers into `metrics` and lives no longer than it does. The default case serves kWait
// but also takes every value metric, so the key should be one whose shape is kDistribution.
const Distribution& metric_distribution(const Metrics& metrics, MetricKey key) {
  switch (key) {
    case MetricKey::kTurnaround: return metrics.turnaround;
    case MetricKey::kSlowdown: return metrics.slowdown;
    case MetricKey::kBoundedSlowdown: return metrics.bounded_slowdown;
    default: return metrics.wait;
  }
}

MetricValue metric_value(const Metrics& metrics, MetricKey key) {
  MetricValue value;
  const auto exact = [&](WideSum ticks, std::int64_t per_second) {
    value.kind = MetricValue::Kind::kExact;
    value.ticks = ticks;
    value.ticks_per_second = per_second;
    return value;
  };
  const auto time = [&](const std::optional<std::int64_t>& ticks) {
    return ticks ? exact(*ticks, kMicroseconds) : value;
  };
  switch (key) {
    // One tick per second makes the ticks the count itself.
    case MetricKey::kTasks: return exact(metrics.tasks, 1);
    // Durations are in microseconds, so the area is in processor microseconds and takes the same
    // divisor as a time: 2 s on 3 processors are 6000000 ticks, or 6 processor seconds.
    case MetricKey::kArea: return exact(metrics.area, kMicroseconds);
    case MetricKey::kFirstSubmit: return time(metrics.first_submit);
    case MetricKey::kFirstStart: return time(metrics.first_start);
    case MetricKey::kLastFinish: return time(metrics.last_finish);
    case MetricKey::kMakespan: return time(metrics.makespan);
    case MetricKey::kUtilization:
      // Absent when the machine size or the makespan is not above 0, and the kind then stays
      // kNone.
      if (metrics.utilization) {
        value.kind = MetricValue::Kind::kRatio;
        value.ratio = *metrics.utilization;
      }
      return value;
    case MetricKey::kSumCompletion: return exact(metrics.sum_completion, kMicroseconds);
    case MetricKey::kSumTurnaround: return exact(metrics.sum_turnaround, kMicroseconds);
    default: return value;  // a distribution
  }
}

std::optional<double> metric_number(const Metrics& metrics, const MetricColumn& column) {
  switch (column.metric) {
    case MetricKey::kTasks: return static_cast<double>(metrics.tasks);
    // The area and the two sums are plain integers, so without tasks they give 0, where the times
    // below give none.
    case MetricKey::kArea: return seconds_of(metrics.area);
    case MetricKey::kFirstSubmit: return seconds_of(metrics.first_submit);
    case MetricKey::kFirstStart: return seconds_of(metrics.first_start);
    case MetricKey::kLastFinish: return seconds_of(metrics.last_finish);
    case MetricKey::kMakespan: return seconds_of(metrics.makespan);
    case MetricKey::kUtilization: return metrics.utilization;
    case MetricKey::kWait:
    case MetricKey::kTurnaround:
    case MetricKey::kSlowdown:
    case MetricKey::kBoundedSlowdown:
      // The statistic matters only here; for a value metric it is ignored.
      return statistic_of(metric_distribution(metrics, column.metric),
                          column.statistic.value_or(Statistic::kMean));
    case MetricKey::kSumCompletion: return seconds_of(metrics.sum_completion);
    case MetricKey::kSumTurnaround: return seconds_of(metrics.sum_turnaround);
  }
  return std::nullopt;
}

// A reader must test `count` first: "tasks" sets it and leaves `number` at 0, while "tau" leaves
// it empty and sets `number`. The slowdown states its own count because tasks with p = 0 are not
// in it.
std::optional<DistributionExtra> distribution_extra(const Metrics& metrics, MetricKey key) {
  if (key == MetricKey::kSlowdown) return DistributionExtra{"tasks", metrics.slowdown_tasks};
  if (key == MetricKey::kBoundedSlowdown) return DistributionExtra{"tau", std::nullopt, metrics.tau};
  return std::nullopt;
}

}  // namespace tessivo
