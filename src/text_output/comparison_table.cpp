#include "text_output/comparison_table.h"

#include <algorithm>

#include "io/text_format.h"
#include "text_output/csv_field.h"

namespace tessivo {

namespace {

// A column of the table: its header, its key in CSV, how a value is read
// from the metrics, and which way is better.
struct Column {
  const char* header;
  const char* key;
  std::optional<double> (*value)(const Metrics&);
  bool higher_is_better;
};

template <class T>
std::optional<double> as_double(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

const Column kColumns[] = {
    {"tasks", "tasks", [](const Metrics& m) { return std::optional<double>(static_cast<double>(m.tasks)); },
     true},
    {"makespan", "makespan", [](const Metrics& m) { return as_double(m.makespan); }, false},
    {"utilization", "utilization", [](const Metrics& m) { return m.utilization; }, true},
    {"mean wait", "mean_wait", [](const Metrics& m) { return m.wait.mean; }, false},
    {"p90 wait", "p90_wait", [](const Metrics& m) { return m.wait.p90; }, false},
    {"max wait", "max_wait", [](const Metrics& m) { return m.wait.max; }, false},
    {"mean bounded slowdown", "mean_bounded_slowdown",
     [](const Metrics& m) { return m.bounded_slowdown.mean; }, false},
    {"p90 bounded slowdown", "p90_bounded_slowdown",
     [](const Metrics& m) { return m.bounded_slowdown.p90; }, false},
    {"max bounded slowdown", "max_bounded_slowdown",
     [](const Metrics& m) { return m.bounded_slowdown.max; }, false},
    {"mean turnaround", "mean_turnaround", [](const Metrics& m) { return m.turnaround.mean; }, false},
};

// The opening of the note on the tasks: which schedules ran different tasks.
std::string different_tasks(const ComparisonTable& table) {
  const bool all_passed = std::all_of(table.passed.begin(), table.passed.end(), [](bool p) { return p; });
  return all_passed ? "The schedules ran different tasks" : "The schedules that passed ran different tasks";
}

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
      rows.back().push_back(table.cells[r][c] + (table.best[r][c] ? "*" : " "));
    }
  }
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
  return note.empty() ? out : out + "\n" + markdown_cell(note) + "\n";
}

std::string latex_text(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      // What the default font encoding would print as other characters.
      case '|': out += "\\textbar{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '&': case '%': case '$': case '#': case '_': case '{': case '}':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

// A value as LaTeX: a whole number of four digits or more with its
// thousands grouped ("22{,}020{,}392"), so that the digits of a column line
// up; "--" for none.
std::string latex_number(const std::string& cell) {
  if (cell == "-") return "--";
  const std::size_t sign = !cell.empty() && cell.front() == '-' ? 1 : 0;
  const std::size_t digits = cell.size() - sign;
  if (digits < 4 || cell.find_first_not_of("0123456789", sign) != std::string::npos) return cell;
  std::string out = cell.substr(0, sign);
  for (std::size_t k = 0; k < digits; ++k) {
    if (k > 0 && (digits - k) % 3 == 0) out += "{,}";
    out += cell[sign + k];
  }
  return out;
}

// Characters of UTF-8 text: its bytes but those that continue a character.
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The LaTeX table's rows: a metric and its column in kColumns, or a heading
// over the statistics of one quantity (its column none), indented under it.
struct LatexRow {
  const char* name;
  std::optional<std::size_t> column;
};

const LatexRow kLatexRows[] = {
    {"tasks", 0},        {"makespan (s)", 1},       {"utilization", 2},
    {"wait (s)", {}},    {"mean", 3},               {"p90", 4},
    {"max", 5},          {"bounded slowdown", {}},  {"mean", 6},
    {"p90", 7},          {"max", 8},                {"turnaround (s)", {}},
    {"mean", 9},
};

// A schedule per column, a metric per row, so that the table's width does
// not grow with the labels or with the metrics. A standard article's text
// (345 pt at 10 pt) holds the metric names and four columns of 8-digit
// values in bold (tests/latex_table_check.sh measures it): more schedules go
// into blocks of at most four columns, one under the other, each with its
// headers. The columns are headed by their labels when every label is
// short enough for a header (40 characters over a block's columns), else by
// their places, "(1)", "(2)", ..., with the labels written below the table. The table spans the line
// (tabular* with the space between columns stretched), so that a label or
// the note below it, as long as the line, widens no column; \noindent keeps
// a paragraph's indent from pushing it past the margin where it stands in
// running text.
constexpr std::size_t kLatexBlockColumns = 4;
constexpr std::size_t kLatexHeaderCharacters = 40;

// The header of column k: its label, or its place when the columns are
// `keyed`.
std::string latex_header(const ComparisonTable& table, std::size_t k, bool keyed) {
  if (!keyed) return latex_text(table.labels[k]);
  std::string place = "(";
  place += std::to_string(k + 1);
  place += ')';
  return place;
}

// The rows of schedules first to last - 1, under their headers; `span`
// opens a cell across the table.
void latex_block(std::string& out, const ComparisonTable& table, std::size_t first,
                 std::size_t last, bool keyed, const std::string& span) {
  for (std::size_t k = first; k < last; ++k) out += " & " + latex_header(table, k, keyed);
  out += " \\\\\n\\midrule\n";
  // With --common-tasks and different tasks, "tasks" counts the common
  // ones and "tasks run" each schedule's own.
  const bool tasks_run = table.common.measured && table.common.differ;
  for (const LatexRow& row : kLatexRows) {
    if (!row.column) {
      out += "\\addlinespace\n" + span + row.name + "} \\\\\n";
      continue;
    }
    const std::size_t c = *row.column;
    out += c >= 3 ? std::string("\\quad ") + row.name : std::string(row.name);
    for (std::size_t k = first; k < last; ++k) {
      const std::string cell = latex_number(table.cells[k][c]);
      out += " & " + (table.best[k][c] ? "\\textbf{" + cell + "}" : cell);
    }
    out += " \\\\\n";
    if (c == 0 && tasks_run) {
      out += "tasks run";
      for (std::size_t k = first; k < last; ++k) {
        out += " & " + latex_number(std::to_string(table.tasks_run[k]));
      }
      out += " \\\\\n";
    }
  }
}

std::string latex_table(const ComparisonTable& table) {
  const std::size_t count = table.labels.size();
  const std::size_t blocks = std::max<std::size_t>(1, (count + kLatexBlockColumns - 1) / kLatexBlockColumns);
  const std::size_t per_block = std::max<std::size_t>(1, (count + blocks - 1) / blocks);
  const std::string span = "\\multicolumn{" + std::to_string(per_block + 1) + "}{@{}l}{";
  const bool keyed = std::any_of(table.labels.begin(), table.labels.end(), [&](const std::string& label) {
    return characters(label) > kLatexHeaderCharacters / per_block;
  });
  std::string out = "\\noindent\n\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}l" +
                    std::string(per_block, 'r') + "@{}}\n\\toprule\n";
  for (std::size_t b = 0; b < blocks; ++b) {
    if (b > 0) out += "\\midrule\n";
    latex_block(out, table, std::min(count, b * per_block), std::min(count, (b + 1) * per_block),
                keyed, span);
  }
  out += "\\bottomrule\n";
  // Below the table, in smaller type: the labels too long for a header,
  // then the note on the tasks, short enough for the table's width (each
  // schedule's count is in the rows above).
  for (std::size_t k = 0; k < count && keyed; ++k) {
    out += span + "\\small " + latex_header(table, k, true) + " " + latex_text(table.labels[k]) + "} \\\\\n";
  }
  if (table.common.differ) {
    out += span + "\\small " + different_tasks(table) + ";} \\\\\n" + span + "\\small ";
    out += table.common.measured
               ? "all are measured over the " + latex_number(std::to_string(table.common.count)) +
                     " every one ran."
               : std::string("each is measured over the tasks it ran.");
    out += "} \\\\\n";
  }
  return out + "\\end{tabular*}\n";
}

// Every digit of each value, as the JSON document has them; the last
// column names the columns where the row holds the best value.
std::string csv_table(const ComparisonTable& table) {
  std::string out = kLabelColumn;
  for (const Column& column : kColumns) out += std::string(",") + column.key;
  out += ",best\n";
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    out += csv_field(table.labels[r], CsvQuoting::kSeparators);
    std::string best;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      out += ',';
      out += optional_number(table.values[r][c], "");
      if (!table.best[r][c]) continue;
      if (!best.empty()) best += ' ';
      best += kColumns[c].key;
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
  for (const Column& column : kColumns) table.columns.emplace_back(column.header);
  for (const ComparedSchedule& schedule : schedules) {
    table.labels.push_back(schedule.label);
    table.passed.push_back(schedule.audit.verdict == Verdict::kPassed);
    table.tasks_run.push_back(static_cast<std::int64_t>(schedule.audit.scheduled.size()));
    std::vector<std::optional<double>> values;
    std::vector<std::string> cells;
    for (const Column& column : kColumns) {
      values.push_back(column.value(schedule.metrics));
      cells.push_back(values.back() ? readable_number(*values.back()) : "-");
    }
    table.values.push_back(std::move(values));
    table.cells.push_back(std::move(cells));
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
      const double held = best ? *table.values[*best][c] : 0;
      if (!best || (kColumns[c].higher_is_better ? *value > held : *value < held)) best = r;
    }
    if (!best) continue;
    for (std::size_t r = 0; r < schedules.size(); ++r) {
      table.best[r][c] = passed(r) && table.values[r][c] && table.cells[r][c] == table.cells[*best][c];
    }
  }
  return table;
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
  return text_table(table);
}

}  // namespace tessivo
