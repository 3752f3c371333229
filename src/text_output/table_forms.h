#pragma once

#include <cstdint>
#include <string>

#include "compare/comparison_table.h"

namespace tessivo {

// The forms the comparison table is written in (LaTeX: latex_table.h). The
// comparison page writes one more, in HTML, from the same rows
// (pages/comparison_page.cpp).
enum class TableForm : std::uint8_t { kText, kMarkdown, kLatex, kCsv };

// The table in `form`, ending with a line end.
std::string write_table(const ComparisonTable& table, TableForm form);

}  // namespace tessivo
