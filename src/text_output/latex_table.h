#pragma once

#include <string>

#include "text_output/table_forms.h"

namespace tessivo {

// The comparison table as LaTeX that goes into a paper as it is: a
// tabular* as wide as the line, with booktabs' rules and no other package,
// a column per schedule and a row per metric, so that its width grows
// neither with the labels nor with the metrics. A standard article's text
// (345 pt at 10 pt) holds the metric names and four columns of 8-digit
// values in bold (tests/latex_table_check.sh measures it): more schedules
// go into blocks of at most four columns, one under the other, each with
// its headers. The statistics of a quantity stand under a heading with its
// unit ("wait (s)": mean, p90, max); whole numbers from 1000 on have their
// thousands grouped ("22{,}020{,}392"), best values are in bold.
//
// The columns are headed by their labels when every label is short enough
// (40 characters over a block's columns), else by their places, "(1)",
// "(2)", ..., with the labels listed below the table. When the schedules
// ran different tasks, the note below says so, and with the common tasks
// measured a row "tasks run" gives each schedule's own count.
std::string latex_table(const ComparisonTable& table);

}  // namespace tessivo
