#pragma once

#include <cstdint>

#include "io/report.h"
#include "task_file/task_table.h"

namespace tessivo {

// The report on a schedule file that ends before `n` lines have passed: how
// many lines passed, the tasks of processing time 0 (when the trace has any),
// and the tasks with a non-zero processing time not named so far. Both lists
// cover the ids up to `last_scheduled`, the largest id named. The report ends
// without a line end.
void report_incomplete(std::int64_t lines_passed, std::int32_t last_scheduled,
                       bool found_zero_pj, const TaskTable& table, Report& out);

}  // namespace tessivo
