#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "compare/compared_schedule.h"
#include "io/text_format.h"

namespace tessivo {

// The JSON document of an audit and its metrics, ending with a line end:
// {"verdict", "message", "violations", "missing_tasks", "processors",
//  "task_count", "lines_read", "metrics"}. Floating-point numbers are written
// with the fewest digits that read back to the same value; a value that does
// not exist is null.
std::string json_report(const Audit& audit, const Metrics& metrics);

// The JSON document of a comparison, ending with a line end: {"trace",
// "processors", "task_count", "schedules"}, the schedules in order, each
// an object of "label", "file" and every key of its own json_report. When
// the metrics are over the common tasks (`common.measured`), "common_tasks"
// (their count) follows "task_count", and "tasks_run" (the lines that
// passed) follows each schedule's "file".
std::string comparison_json(const std::string& trace, std::optional<std::int32_t> m,
                            std::optional<std::int32_t> n,
                            std::span<const ComparedSchedule> schedules,
                            const CommonTasks& common = {});

}  // namespace tessivo
