#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "compare/compared_schedule.h"
#include "compare/comparison_table.h"
#include "run/run.h"
#include "run/task_columns.h"

namespace tessivo {

// What the check of one schedule found, as a value that needs nothing else:
// the trace it was checked against, the schedule's label, file, audit
// (verdict, message, violations with their structured fields, missing tasks,
// the format's notes, the lines that passed) and metrics, and the per-task
// measures. It can be written as bytes and read back equal, so that results
// made in different processes or machines are combined in one.
struct ScheduleResult {
  std::string trace;  // the trace's path, as given
  ComparedSchedule schedule;
  TaskColumns tasks;

  bool operator==(const ScheduleResult&) const = default;
};

// Schedule `k` of `result`, as a value.
ScheduleResult schedule_result(const RunResult& result, std::size_t k);

// Bytes that are not a result written by encode_result.
struct ResultFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The result as bytes: a header naming the format and its version, then
// every field, little-endian. decode_result(encode_result(r)) == r.
std::string encode_result(const ScheduleResult& result);

// Reads back what encode_result wrote; throws ResultFormatError for
// anything else (another format or version, a truncated or damaged value).
ScheduleResult decode_result(std::string_view bytes);

// The JSON document of the result: what tessivo-report --json writes for
// its schedule file alone.
std::string result_json(const ScheduleResult& result);

// The table of headline metrics of several results, a row per result,
// labelled `labels` (one each), as a comparison of their schedules shows it.
ComparisonTable results_table(std::span<const ScheduleResult* const> results,
                              std::span<const std::string> labels);

}  // namespace tessivo
