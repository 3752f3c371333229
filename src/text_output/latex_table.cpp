#include "text_output/latex_table.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "io/text_format.h"

namespace tessivo {

namespace {

constexpr std::size_t kBlockColumns = 4;
constexpr std::size_t kHeaderCharacters = 40;

// Characters of UTF-8 text: its bytes but those that continue a character.
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A row: a number of the metrics and its column of the table, or a heading
// (no column) over the statistics of one distribution, which are indented
// under it.
struct Row {
  std::string name;
  std::optional<std::size_t> column;
  bool indented = false;
};

// The table's columns as rows: a value's label with its unit ("makespan
// (s)"), or a distribution's label and unit as a heading over a row per
// statistic, in the columns' order.
std::vector<Row> rows_of(const ComparisonTable& table) {
  std::vector<Row> rows;
  const MetricDefinition* heading = nullptr;  // the distribution whose statistics follow
  for (std::size_t c = 0; c < table.numbers.size(); ++c) {
    const MetricColumn& number = table.numbers[c];
    const MetricDefinition& metric = metric_definition(number.metric);
    const std::string named = std::string(metric.label) + std::string(unit_suffix(metric.unit));
    if (!number.statistic) {
      rows.push_back({named, c});
      heading = nullptr;
      continue;
    }
    if (heading != &metric) rows.push_back({named, std::nullopt});
    heading = &metric;
    rows.push_back({std::string(statistic_key(*number.statistic)), c, true});
  }
  return rows;
}

// The header of column k: its label, or its place when the columns are
// `keyed`.
std::string header(const ComparisonTable& table, std::size_t k, bool keyed) {
  if (!keyed) return latex_text(table.labels[k]);
  std::string place = "(";
  place += std::to_string(k + 1);
  place += ')';
  return place;
}

// The block of schedules first to last - 1: their headers, then the rows;
// `span` opens a cell across the table.
void block(std::string& out, const ComparisonTable& table, std::size_t first, std::size_t last,
           bool keyed, const std::string& span) {
  for (std::size_t k = first; k < last; ++k) out += " & " + header(table, k, keyed);
  out += " \\\\\n\\midrule\n";
  // With the common tasks measured, "tasks" counts them, and "tasks run"
  // each schedule's own.
  const bool tasks_run = table.common.measured && table.common.differ;
  for (const Row& row : rows_of(table)) {
    if (!row.column) {
      out += "\\addlinespace\n" + span + row.name + "} \\\\\n";
      continue;
    }
    const std::size_t c = *row.column;
    out += row.indented ? "\\quad " + row.name : row.name;
    for (std::size_t k = first; k < last; ++k) {
      const std::string cell = latex_number(table.cells[k][c]);
      out += " & " + (table.best[k][c] ? "\\textbf{" + cell + "}" : cell);
    }
    out += " \\\\\n";
    if (table.numbers[c].metric == MetricKey::kTasks && tasks_run) {
      out += "tasks run";
      for (std::size_t k = first; k < last; ++k) {
        out += " & " + latex_number(std::to_string(table.tasks_run[k]));
      }
      out += " \\\\\n";
    }
  }
}

}  // namespace

std::string latex_table(const ComparisonTable& table) {
  const std::size_t count = table.labels.size();
  const std::size_t blocks = std::max<std::size_t>(1, (count + kBlockColumns - 1) / kBlockColumns);
  const std::size_t per_block = std::max<std::size_t>(1, (count + blocks - 1) / blocks);
  const std::string span = "\\multicolumn{" + std::to_string(per_block + 1) + "}{@{}l}{";
  const bool keyed = std::any_of(table.labels.begin(), table.labels.end(), [&](const std::string& label) {
    return characters(label) > kHeaderCharacters / per_block;
  });
  // As wide as the line, the space between columns stretched, so that a
  // label or the note below, as long as the line, widens no column;
  // \noindent keeps a paragraph's indent from pushing it past the margin in
  // running text.
  std::string out = "\\noindent\n\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}l" +
                    std::string(per_block, 'r') + "@{}}\n\\toprule\n";
  for (std::size_t b = 0; b < blocks; ++b) {
    if (b > 0) out += "\\midrule\n";
    block(out, table, std::min(count, b * per_block), std::min(count, (b + 1) * per_block), keyed,
          span);
  }
  out += "\\bottomrule\n";
  // Below, in smaller type: the labels of keyed columns, then the note on
  // the tasks, short enough for the table's width (the counts are in the
  // rows above).
  for (std::size_t k = 0; k < count && keyed; ++k) {
    out += span + "\\small " + header(table, k, true) + " " + latex_text(table.labels[k]) + "} \\\\\n";
  }
  if (table.common.differ) {
    out += span + "\\small " + different_tasks(table) + ";} \\\\\n" + span + "\\small ";
    out += table.common.measured ? "all are measured over the " +
                                       latex_number(std::to_string(table.common.count)) + " every one ran."
                                 : std::string("each is measured over the tasks it ran.");
    out += "} \\\\\n";
  }
  return out + "\\end{tabular*}\n";
}

}  // namespace tessivo
