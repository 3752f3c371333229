/*
 * Turns the results of several schedules into one table of headline metrics, and words the notes
 * that go with it. Each schedule is first reduced to a light row that points at its metrics. One
 * pass over the rows then fills the values and their shown text, and a second pass over the
 * columns marks the best cells, which needs every row in place. The functions that make text read
 * only the finished table.
 */
#include "compare/comparison_table.h"

#include <algorithm>

#include "io/text_format.h"

namespace tessivo {

namespace {

// The order here sets the column index shared by numbers, columns, values, cells and best. The
// flag picks the direction of the comparison when the best is chosen.
const HeadlineColumn kColumns[] = {
    {{MetricKey::kTasks, std::nullopt}, true},
    {{MetricKey::kMakespan, std::nullopt}, false},
    {{MetricKey::kUtilization, std::nullopt}, true},
    {{MetricKey::kWait, Statistic::kMean}, false},
    {{MetricKey::kWait, Statistic::kP90}, false},
    {{MetricKey::kWait, Statistic::kMax}, false},
    {{MetricKey::kBoundedSlowdown, Statistic::kMean}, false},
    {{MetricKey::kBoundedSlowdown, Statistic::kP90}, false},
    {{MetricKey::kBoundedSlowdown, Statistic::kMax}, false},
    {{MetricKey::kTurnaround, Statistic::kMean}, false},
};

}  // namespace

std::span<const HeadlineColumn> headline_columns() { return kColumns; }

ComparisonTable comparison_table(std::span<const ComparedSchedule> schedules,
                                 const CommonTasks& common) {
  std::vector<ComparisonRow> rows;
  rows.reserve(schedules.size());
  for (const ComparedSchedule& schedule : schedules) rows.push_back(comparison_row(schedule, schedule.label));
  return comparison_table(rows, common);
}

std::string best_columns(const ComparisonTable& table, std::size_t row) {
  std::string keys;
  for (std::size_t c = 0; c < table.numbers.size(); ++c) {
    if (!table.best[row][c]) continue;
    if (!keys.empty()) keys += ' ';
    keys += table.numbers[c].key();
  }
  return keys;
}

// The row keeps a pointer into `schedule`, so `schedule` must outlive it.
ComparisonRow comparison_row(const ComparedSchedule& schedule, std::string label) {
  return {std::move(label), schedule.audit.verdict == Verdict::kPassed,
          static_cast<std::int64_t>(schedule.audit.scheduled.size()), &schedule.metrics};
}

ComparisonTable comparison_table(std::span<const ComparisonRow> rows, const CommonTasks& common) {
  ComparisonTable table;
  table.common = common;
  for (const HeadlineColumn& column : kColumns) {
    table.numbers.push_back(column.number);
    table.columns.push_back(column.number.header());
  }
  for (const ComparisonRow& row : rows) {
    table.labels.push_back(row.label);
    table.passed.push_back(row.passed);
    table.tasks_run.push_back(row.tasks_run);
    std::vector<std::optional<double>> values;
    std::vector<std::string> cells;
    for (const HeadlineColumn& column : kColumns) {
      values.push_back(metric_number(*row.metrics, column.number));
      // `row.metrics` must be set by now: it is null by default and is dereferenced without a
      // check.
      cells.push_back(values.back() ? readable_number(*values.back()) : "-");
    }
    table.values.push_back(std::move(values));
    table.cells.push_back(std::move(cells));
    // Every row gets a full set of false marks, so a column without a winner can still be indexed.
    table.best.emplace_back(std::size(kColumns), false);
  }
  // The best of a column is its best value as shown, among the schedules
  // that passed: rows whose values differ only beyond the digits shown tie,
  // and a schedule that fails wins nothing.
  for (std::size_t c = 0; c < std::size(kColumns); ++c) {
    std::optional<std::size_t> best;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::optional<double>& value = table.values[r][c];
      if (!value || !table.passed[r]) continue;
      // The 0 is only a filler: without a best so far, the next test accepts the value before
      // looking at it.
      const double held = best ? *table.values[*best][c] : 0;
      // The comparison is strict, so of equal values the first row stays the reference.
      if (!best || (kColumns[c].higher_is_better ? *value > held : *value < held)) best = r;
    }
    if (!best) continue;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Passing is tested again because a failed row may show the same text as the winner.
      table.best[r][c] = table.passed[r] && table.values[r][c] && table.cells[r][c] == table.cells[*best][c];
    }
  }
  return table;
}

std::string different_tasks(const ComparisonTable& table) {
  // True for a table without rows as well.
  const bool all_passed = std::all_of(table.passed.begin(), table.passed.end(), [](bool p) { return p; });
  return all_passed ? "The schedules ran different tasks" : "The schedules that passed ran different tasks";
}

std::string tasks_note(const ComparisonTable& table) {
  if (!table.common.differ) return "";
  std::string counts;
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    if (!table.passed[r]) continue;
    if (!counts.empty()) counts += ", ";
    counts += table.labels[r] + " " + std::to_string(table.tasks_run[r]);
  }
  const std::string common = std::to_string(table.common.count);
  // With rows a (10 tasks) and b (12), both passed, this opens "The schedules ran different tasks
  // (a 10, b 12): ".
  return different_tasks(table) + " (" + counts + "): " +
         (table.common.measured
              ? "all are measured over the " + common + " that every one ran (--common-tasks)."
              : "each is measured over the tasks it ran; --common-tasks measures all over the " +
                    common + " that every one ran.");
}

}  // namespace tessivo
