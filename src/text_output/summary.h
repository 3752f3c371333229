#pragma once

#include <span>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "text_output/table_forms.h"

namespace tessivo {

// Rows of cells, as the summary and the HTML page show them.
using Rows = std::vector<std::vector<std::string>>;

// The counts and the metrics of one value each: name, value. Counts and
// integer sums in full, measures (utilization, the distributions' values)
// as readable_number writes them, "-" for none.
Rows value_rows(const Audit& audit, const Metrics& metrics);
// The distributions: a header row ("", mean, median, max, ""), then one row
// each with a note.
Rows distribution_rows(const Metrics& metrics);

// A summary for a person: the verdict with its message, the violations and
// missing tasks (the first of them, when there are many), then aligned
// tables of the metrics. A verdict of error (a file that cannot be read, a
// refused header) has the verdict and its message alone.
std::string readable_summary(const Audit& audit, const Metrics& metrics);

// The summary of a comparison: a line per schedule with its label, its
// verdict and its message, then the table of their metrics (a schedule in
// error keeps its row there), unless every schedule is in error.
std::string comparison_summary(std::span<const ComparedSchedule> schedules,
                               const ComparisonTable& table);

}  // namespace tessivo
