#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/report.h"
#include "task_file/task_file.h"

namespace tessivo {

// The first line of the report on an incomplete schedule, without its line
// end: also the message a list of verdicts gives for one.
inline constexpr std::string_view kIncompleteMessage = "too  few tasks in the schedule file";

// The report on a schedule file that ends before `n` lines have passed and
// before naming every task that needs a line: how many lines passed, the
// tasks of processing time 0 (when the trace has any), and the tasks with a
// non-zero processing time not named so far, `named` being indexed by record
// index. Both lists cover the ids up to `last_scheduled`, the largest id
// named. The report ends without a line end.
void report_incomplete(std::int64_t lines_passed, std::int32_t last_scheduled,
                       const TaskFile& tasks, std::span<const std::uint8_t> named, Report& out);

}  // namespace tessivo
