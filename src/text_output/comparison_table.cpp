/*
 * Compares several schedules on a fixed set of metrics and writes the result as text, Markdown,
 * LaTeX or CSV. The table is first filled row by row, with raw numbers and their shown text side
 * by side, and a second pass over the finished rows marks the best of each column. The writers
 * then only read that table, so the marks agree in every form. Column index c means the same
 * metric in the column list, headers, values, cells and marks, and row index r the same schedule
 * throughout, so these must grow together.
 */
#include "text_output/comparison_table.h"

#include <algorithm>

#include "io/text_format.h"
#include "text_output/csv_field.h"
#include "text_output/latex_table.h"

namespace tessivo {

namespace {

// A column of the table: its number of the metrics, and which way is better.
struct Column {
  // Without a statistic the metric is a single value; with one, it is that statistic of a
  // distribution.
  MetricColumn number;
  bool higher_is_better;
};

// The order here is the column order of the forms written from this table. Keep the statistics of
// one metric next to each other: the LaTeX writer opens a new heading whenever the metric changes,
// so a split group would get its heading twice.
const Column kColumns[] = {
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

// Text already at or over the width comes back whole, which also keeps the subtraction below from
// wrapping around.
std::string padded(const std::string& text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// Aligned columns two spaces apart, numbers to the right; a best value is
// followed by '*'.
std::string text_table(const ComparisonTable& table) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({kLabelColumn});
  for (const std::string& column : table.columns) rows.back().push_back(column);
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    rows.push_back({table.labels[r]});
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // An unmarked value gets a space where the mark would stand, so the last digits of a column
      // line up whether or not a row wins.
      rows.back().push_back(table.cells[r][c] + (table.best[r][c] ? "*" : " "));
    }
  }
  // Sized from the header row; each later row has the same number of cells, one label and one per
  // column.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) line += "  ";
      // The headers of number columns stand over the numbers, the mark's
      // place left free.
      const std::string cell = r == 0 && c > 0 ? rows[r][c] + " " : rows[r][c];
      line += padded(cell, widths[c], c > 0);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "* the best of its column\n";
  const std::string note = tasks_note(table);
  return note.empty() ? out : out + note + "\n";
}

// Puts a backslash before characters that Markdown would act on: a bar would end the cell, and
// stars or underscores could start emphasis. The label a_b|c becomes a\_b\|c.
std::string markdown_cell(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '|' || c == '\\' || c == '*' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

std::string markdown_table(const ComparisonTable& table) {
  std::string out = std::string("| ") + kLabelColumn + " |";
  // The colon at the right end of a rule cell aligns that column right; the label column keeps the
  // default.
  std::string rule = "|---|";
  for (const std::string& column : table.columns) {
    out += " " + column + " |";
    rule += "---:|";
  }
  out += "\n" + rule + "\n";
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    out += "| " + markdown_cell(table.labels[r]) + " |";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const std::string& cell = table.cells[r][c];
      out += " " + (table.best[r][c] ? "**" + cell + "**" : cell) + " |";
    }
    out += "\n";
  }
  const std::string note = tasks_note(table);
  // The extra line end leaves a blank line after the last row; without it the note would be read
  // as one more row. The note is escaped because it repeats the labels.
  return note.empty() ? out : out + "\n" + markdown_cell(note) + "\n";
}

// Every digit of each value, as the JSON document has them; the last
// column names the columns where the row holds the best value.
std::string csv_table(const ComparisonTable& table) {
  std::string out = kLabelColumn;
  for (const MetricColumn& column : table.numbers) {
    out += ',';
    out += column.key();
  }
  out += ",best\n";
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    out += csv_field(table.labels[r], CsvQuoting::kSeparators);
    std::string best;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      out += ',';
      // A missing value leaves the field empty, where the text and Markdown forms show "-".
      out += optional_number(table.values[r][c], "");
      if (!table.best[r][c]) continue;
      // Spaces keep several winning columns within one field; commas would split them over further
      // ones.
      if (!best.empty()) best += ' ';
      best += table.numbers[c].key();
    }
    out += ',';
    out += best;
    out += '\n';
  }
  return out;
}

}  // namespace

ComparisonTable comparison_table(std::span<const ComparedSchedule> schedules,
                                 const CommonTasks& common) {
  ComparisonTable table;
  table.common = common;
  for (const Column& column : kColumns) {
    table.numbers.push_back(column.number);
    table.columns.push_back(column.number.header());
  }
  for (const ComparedSchedule& schedule : schedules) {
    table.labels.push_back(schedule.label);
    table.passed.push_back(schedule.audit.verdict == Verdict::kPassed);
    table.tasks_run.push_back(static_cast<std::int64_t>(schedule.audit.scheduled.size()));
    std::vector<std::optional<double>> values;
    std::vector<std::string> cells;
    for (const Column& column : kColumns) {
      values.push_back(metric_number(schedule.metrics, column.number));
      cells.push_back(values.back() ? readable_number(*values.back()) : "-");
    }
    table.values.push_back(std::move(values));
    table.cells.push_back(std::move(cells));
    // Starts with no marks but at full width, since the pass below assigns by index.
    table.best.emplace_back(std::size(kColumns), false);
  }
  // The best of a column is its best value as shown, among the schedules
  // that passed: rows whose values differ only beyond the digits shown tie,
  // and a schedule that fails wins nothing.
  const auto passed = [&](std::size_t r) { return schedules[r].audit.verdict == Verdict::kPassed; };
  for (std::size_t c = 0; c < std::size(kColumns); ++c) {
    std::optional<std::size_t> best;
    for (std::size_t r = 0; r < schedules.size(); ++r) {
      const std::optional<double>& value = table.values[r][c];
      if (!value || !passed(r)) continue;
      // The 0 is a placeholder: while there is no best yet, the test below accepts the value
      // without looking at it.
      const double held = best ? *table.values[*best][c] : 0;
      // With makespans 100, 90 and 80 where the third schedule failed, row 0 is taken first, row 1
      // replaces it as 90 < 100, and row 2 was skipped above. The comparison is strict, so equal
      // values keep the earlier row.
      if (!best || (kColumns[c].higher_is_better ? *value > held : *value < held)) best = r;
    }
    // Without a passing schedule that has a value, the column stays unmarked.
    if (!best) continue;
    for (std::size_t r = 0; r < schedules.size(); ++r) {
      // Compares the shown text and not the numbers, so a row can be marked although its raw value
      // is slightly worse than the best.
      table.best[r][c] = passed(r) && table.values[r][c] && table.cells[r][c] == table.cells[*best][c];
    }
  }
  return table;
}

std::string different_tasks(const ComparisonTable& table) {
  const bool all_passed = std::all_of(table.passed.begin(), table.passed.end(), [](bool p) { return p; });
  return all_passed ? "The schedules ran different tasks" : "The schedules that passed ran different tasks";
}

// Gives an empty string when there is nothing to say, which the callers test before adding line
// ends. If A passed with 10 tasks, B failed and C passed with 9, the counts read "A 10, C 9" and
// the sentence speaks of the schedules that passed.
std::string tasks_note(const ComparisonTable& table) {
  if (!table.common.differ) return "";
  std::string counts;
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    if (!table.passed[r]) continue;
    if (!counts.empty()) counts += ", ";
    counts += table.labels[r] + " " + std::to_string(table.tasks_run[r]);
  }
  const std::string common = std::to_string(table.common.count);
  return different_tasks(table) + " (" + counts + "): " +
         (table.common.measured
              ? "all are measured over the " + common + " that every one ran (--common-tasks)."
              : "each is measured over the tasks it ran; --common-tasks measures all over the " +
                    common + " that every one ran.");
}

std::string write_table(const ComparisonTable& table, TableForm form) {
  switch (form) {
    case TableForm::kText: return text_table(table);
    case TableForm::kMarkdown: return markdown_table(table);
    case TableForm::kLatex: return latex_table(table);
    case TableForm::kCsv: return csv_table(table);
  }
  // Reached only by a value outside the enumerators. The switch has no default, so that compilers
  // can warn when a new form is not handled.
  return text_table(table);
}

}  // namespace tessivo
