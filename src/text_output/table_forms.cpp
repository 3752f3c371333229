/*
 * Writes a comparison table as aligned text, Markdown, LaTeX or CSV. write_table picks the writer
 * and hands LaTeX on to latex_table. Text and Markdown print the ready-made cells and mark those
 * flagged in best, while CSV prints from the values and names the best columns in a last field.
 * The writers here take their bounds from labels and columns, so the grids they index by row and
 * column must be at least that large.
 */
#include "text_output/table_forms.h"

#include <algorithm>

#include "io/text_format.h"
#include "text_output/csv_field.h"
#include "text_output/latex_table.h"

namespace tessivo {

namespace {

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
      // The space in the star's place keeps digits aligned on the right: "12*" and " 9 " both end
      // one place after their last digit.
      rows.back().push_back(table.cells[r][c] + (table.best[r][c] ? "*" : " "));
    }
  }
  // Sized by the header row, which is enough because each later row also has one label and one
  // cell per column.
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

// Escapes what Markdown would act on: a bare '|' would end the cell, '*' and '_' could start
// emphasis. "run_a|b" becomes "run\_a\|b".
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
  // "---:" aligns a number column to the right; the label column keeps the default alignment.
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
  // The blank line ends the table; without it the note would be read as one more row.
  return note.empty() ? out : out + "\n" + markdown_cell(note) + "\n";
}

// Every digit of each value, as the JSON document has them; the last
// column names the columns where the row holds the best value.
std::string csv_table(const ComparisonTable& table) {
  // The header runs over numbers but the rows over columns, so both must have the same length and
  // order for a value to stand under its key. No legend or tasks note follows the last row.
  std::string out = kLabelColumn;
  for (const MetricColumn& column : table.numbers) {
    out += ',';
    out += column.key();
  }
  out += ",best\n";
  for (std::size_t r = 0; r < table.labels.size(); ++r) {
    out += csv_field(table.labels[r], CsvQuoting::kSeparators);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      out += ',';
      out += optional_number(table.values[r][c], "");
    }
    out += ',';
    out += best_columns(table, r);
    out += '\n';
  }
  return out;
}

}  // namespace

std::string write_table(const ComparisonTable& table, TableForm form) {
  switch (form) {
    case TableForm::kText: return text_table(table);
    case TableForm::kMarkdown: return markdown_table(table);
    case TableForm::kLatex: return latex_table(table);
    case TableForm::kCsv: return csv_table(table);
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return text_table(table);
}

}  // namespace tessivo
