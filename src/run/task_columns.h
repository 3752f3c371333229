#pragma once

#include <cstdint>
#include <vector>

#include "compare/compared_schedule.h"
#include "task_file/task_file.h"

namespace tessivo {

// The tasks of one schedule that passed, a row each in line order, as the
// columns of a table: what a paper's per-task analysis reads. The measures
// are task_measures(), the metrics' own computation.
// The times are ExactTimes; `precision` is the schedule's (time_precision()),
// which says whether they read as whole seconds.
struct TaskColumns {
  TimePrecision precision = TimePrecision::kWholeSeconds;
  std::vector<std::int32_t> id;
  std::vector<std::int32_t> user;       // the record's field 12, or -1
  std::vector<std::int64_t> submit;     // the ready time
  std::vector<std::int64_t> start;
  std::vector<std::int64_t> finish;
  std::vector<std::int64_t> run;        // the processing time
  std::vector<std::int32_t> width;
  std::vector<std::int64_t> requested;  // the record's field 9 (a workload's walltime), or -1, in seconds
  std::vector<std::int64_t> estimate;   // what the baselines plan with: job_estimate(), in seconds
  std::vector<std::int64_t> wait;
  std::vector<std::int64_t> turnaround;
  std::vector<double> slowdown;          // NaN for a task of processing time 0
  std::vector<double> bounded_slowdown;  // with the check's tau

  // Equal column for column, bit for bit: a slowdown that is NaN equals
  // NaN, so that a table read back equals the one written.
  bool operator==(const TaskColumns& other) const;
};

// The columns of `schedule`, whose lines were checked against `tasks`.
TaskColumns task_columns(const ComparedSchedule& schedule, const TaskFile& tasks);

}  // namespace tessivo
