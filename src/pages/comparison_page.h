#pragma once

#include <span>
#include <string>

#include "chart/chart.h"
#include "compare/compared_schedule.h"
#include "text_output/table_forms.h"

namespace tessivo {

// One self-contained HTML page comparing several schedules of one trace:
// the comparison table with the best of each column marked; the
// utilization and the queue length over time of every schedule overlaid,
// one colour per schedule, with a legend; the distribution (CDF) of waiting
// time and of bounded slowdown per schedule; the start-time difference of
// each task in each schedule against the first schedule; and the Gantt
// chart of one schedule at a time, chosen on the page. `charts` holds each
// schedule's chart, in the same order, and `table` their table
// (comparison_table()), a row per schedule. It loads nothing, as the single
// schedule's page. `title` names the trace.
std::string comparison_page(std::span<const ComparedSchedule> schedules,
                            std::span<const ChartBuilder> charts, const ComparisonTable& table,
                            const std::string& title);

}  // namespace tessivo
