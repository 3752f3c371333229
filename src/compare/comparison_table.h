#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audit/metric_table.h"
#include "compare/compared_schedule.h"

namespace tessivo {

// The header of the column of labels, in every form that has one (LaTeX
// heads a column per schedule).
inline constexpr const char* kLabelColumn = "schedule";

// A column of the comparison table: its number of the metrics, and which
// way is better.
struct HeadlineColumn {
  MetricColumn number;
  bool higher_is_better;
};

// The headline metrics, in the table's order: tasks, makespan, utilization,
// mean, p90 and max wait, mean, p90 and max bounded slowdown, mean
// turnaround.
std::span<const HeadlineColumn> headline_columns();

// The headline metrics of several schedules, a row per schedule: tasks,
// makespan, utilization, mean, p90 and max wait, mean, p90 and max bounded
// slowdown, mean turnaround. In each column the best value among the
// schedules that passed is marked (the most tasks, the highest
// utilization, the lowest of every other; a schedule that fails wins
// nothing), every row that shows it as the table shows it when several tie.
// `common` tells how the schedules' tasks compare (run/common_tasks.h):
// each schedule's metrics are over its own tasks, or over the common ones.
//
// When the schedules that passed ran different tasks, the text, Markdown
// and LaTeX forms and the page say so under the table, with each
// schedule's count (tasks_note()).
struct ComparisonTable {
  std::vector<MetricColumn> numbers;                      // what each column holds
  std::vector<std::string> columns;                       // the headers
  std::vector<std::string> labels;                        // a row per schedule
  std::vector<std::vector<std::optional<double>>> values;  // [row][column]; none without a task
  std::vector<std::vector<std::string>> cells;            // the values as shown, "-" for none
  std::vector<std::vector<bool>> best;                    // [row][column]
  std::vector<bool> passed;                               // each row's schedule passed
  std::vector<std::int64_t> tasks_run;                    // each row's lines that passed
  CommonTasks common;
};

ComparisonTable comparison_table(std::span<const ComparedSchedule> schedules,
                                 const CommonTasks& common = {});

// A row of the table, as a schedule's result gives it without a copy: its
// label, whether it passed, its lines that passed and its metrics (which
// must outlive the call).
struct ComparisonRow {
  std::string label;
  bool passed = false;
  std::int64_t tasks_run = 0;
  const Metrics* metrics = nullptr;
};
ComparisonTable comparison_table(std::span<const ComparisonRow> rows, const CommonTasks& common = {});

// The keys of the columns where row `row` holds the best value, separated
// by spaces ("makespan mean_wait"); empty for none.
std::string best_columns(const ComparisonTable& table, std::size_t row);

// The row of `schedule`, labelled `label`.
ComparisonRow comparison_row(const ComparedSchedule& schedule, std::string label);

// How the notes on the tasks open: "The schedules ran different tasks", or
// "The schedules that passed ran different tasks" when one did not pass.
std::string different_tasks(const ComparisonTable& table);

// The sentence under the table when the schedules that passed ran
// different tasks, naming each one's count and what the metrics are over;
// empty otherwise. Plain text: each form escapes it as it needs.
std::string tasks_note(const ComparisonTable& table);

}  // namespace tessivo
