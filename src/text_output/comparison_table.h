#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compare/compared_schedule.h"

namespace tessivo {

// The forms the comparison table is written in. The comparison page writes
// one more, in HTML, from the same rows (pages/comparison_page.cpp).
enum class TableForm : std::uint8_t { kText, kMarkdown, kLatex, kCsv };

// The header of the column of labels, in every form.
inline constexpr const char* kLabelColumn = "schedule";

// The headline metrics of several schedules, a row per schedule: tasks,
// makespan, utilization, mean, p90 and max wait, mean, p90 and max bounded
// slowdown, mean turnaround. In each column the best value among the
// schedules that passed is marked (the most tasks, the highest
// utilization, the lowest of every other; a schedule that fails wins
// nothing), every row that shows it as the table shows it when several tie.
struct ComparisonTable {
  std::vector<std::string> columns;                       // the headers
  std::vector<std::string> labels;                        // a row per schedule
  std::vector<std::vector<std::optional<double>>> values;  // [row][column]; none without a task
  std::vector<std::vector<std::string>> cells;            // the values as shown, "-" for none
  std::vector<std::vector<bool>> best;                    // [row][column]
};

ComparisonTable comparison_table(std::span<const ComparedSchedule> schedules);

// The table in `form`, ending with a line end.
std::string write_table(const ComparisonTable& table, TableForm form);

}  // namespace tessivo
