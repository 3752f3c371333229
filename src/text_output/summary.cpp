#include "text_output/summary.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "audit/metric_table.h"
#include "io/fixed_point.h"
#include "io/text_format.h"

namespace tessivo {

namespace {

// The summary lists this many violations or missing tasks at the most; the
// JSON document has them all.
constexpr std::size_t kListed = 20;

// "missing tasks: 3: 4 7 9": a list of tasks, its first kListed ids.
std::string listed_tasks(std::string_view label, const std::vector<std::int32_t>& ids) {
  std::string text(label);
  text += ": " + std::to_string(ids.size()) + ":";
  for (std::size_t k = 0; k < std::min(kListed, ids.size()); ++k) {
    text += ' ';
    text += std::to_string(ids[k]);
  }
  return text + (ids.size() > kListed ? " ... (all of them with --json)\n" : "\n");
}

// A count in full; a measure as readable_number writes it; "-" for none.
template <class T>
std::string value_or_dash(const std::optional<T>& value) {
  if (!value) return "-";
  if constexpr (std::is_floating_point_v<T>) {
    return readable_number(*value);
  } else {
    return std::to_string(*value);
  }
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Rows of cells, each column as wide as its widest cell, two spaces apart.
std::string aligned(const Rows& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += c + 1 < row.size() ? padded(row[c], widths[c] + 2) : row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// A value of the metrics as the summary shows it: a count, a sum or an
// area in full; a time whole in full, with a fraction as readable_number
// writes it; a ratio as readable_number writes it; "-" for none.
std::string value_text(const Metrics& metrics, MetricKey key) {
  const MetricValue value = metric_value(metrics, key);
  switch (value.kind) {
    case MetricValue::Kind::kNone: return "-";
    case MetricValue::Kind::kRatio: return readable_number(value.ratio);
    case MetricValue::Kind::kExact: break;
  }
  const bool sum = key == MetricKey::kArea || key == MetricKey::kSumCompletion ||
                   key == MetricKey::kSumTurnaround;
  if (sum || value.ticks % value.ticks_per_second == 0) {
    return fixed_point_text(value.ticks, value.ticks_per_second);
  }
  return readable_number(
      static_cast<double>(static_cast<long double>(value.ticks) / value.ticks_per_second));
}

}  // namespace

Rows value_rows(const Audit& audit, const Metrics& metrics) {
  Rows rows = {
      {"processors (m)", value_or_dash(audit.m)},
      {"task count (n)", value_or_dash(audit.n)},
      {"lines read", std::to_string(audit.lines_read)},
  };
  for (const MetricDefinition& metric : metric_definitions()) {
    if (metric.shape == MetricShape::kValue) rows.push_back({std::string(metric.key), value_text(metrics, metric.id)});
  }
  return rows;
}

Rows distribution_rows(const Metrics& metrics) {
  Rows rows = {{"", "mean", "median", "max", ""}};
  for (const MetricDefinition& metric : metric_definitions()) {
    if (metric.shape != MetricShape::kDistribution) continue;
    const Distribution& d = metric_distribution(metrics, metric.id);
    std::string note;
    if (metric.id == MetricKey::kSlowdown) {
      note = "over " + std::to_string(metrics.slowdown_tasks) + " tasks with p > 0";
    } else if (metric.id == MetricKey::kBoundedSlowdown) {
      note = "tau " + shortest_decimal(metrics.tau);
    }
    rows.push_back({std::string(metric.key), value_or_dash(d.mean), value_or_dash(d.median),
                    value_or_dash(d.max), std::move(note)});
  }
  return rows;
}

std::string readable_summary(const Audit& audit, const Metrics& metrics) {
  std::string text = "verdict: " + verdict_text(audit) + "\n";
  if (audit.message) text += "message: " + *audit.message + "\n";
  // A file that cannot be read, or a refused header: nothing was measured.
  if (audit.verdict == Verdict::kError) return text;
  if (!audit.violations.empty()) {
    text += "violations: " + std::to_string(audit.violations.size()) + "\n";
    for (std::size_t k = 0; k < std::min(kListed, audit.violations.size()); ++k) {
      text += "  line " + std::to_string(audit.violations[k].line()) + ": " +
              audit.violations[k].message + "\n";
    }
    if (audit.violations.size() > kListed) text += "  ... (all of them with --json)\n";
  }
  if (!audit.missing_tasks.empty()) text += listed_tasks("missing tasks", audit.missing_tasks);
  for (const FormatNote& note : audit.notes) {
    if (note.lists_tasks && !note.tasks.empty()) {
      text += listed_tasks(note.label, note.tasks);
    } else if (!note.lists_tasks && note.count != 0) {
      text += note.line + "\n";
    }
  }
  text += '\n';
  text += aligned(value_rows(audit, metrics));
  text += '\n';
  text += aligned(distribution_rows(metrics));
  return text;
}

std::string comparison_summary(std::span<const ComparedSchedule> schedules,
                               const ComparisonTable& table) {
  Rows verdicts;
  bool any_checked = false;
  for (const ComparedSchedule& schedule : schedules) {
    verdicts.push_back({schedule.label + ":", verdict_text(schedule.audit),
                        schedule.audit.message.value_or("")});
    if (schedule.audit.verdict != Verdict::kError) any_checked = true;
  }
  // A schedule in error keeps its row beside the others; when every one is
  // in error (the task file cannot be read, say), the table would hold
  // nothing but zeros and dashes, and the verdicts are all.
  if (!any_checked) return aligned(verdicts);
  return aligned(verdicts) + "\n" + write_table(table, TableForm::kText);
}

}  // namespace tessivo
