#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_result.h"
#include "run/run.h"
#include "run/schedule_source.h"
#include "schedule/schedule_rows.h"
#include "task_file/task_file.h"

namespace tessivo::python {

// A task file that cannot be read, or whose header is refused: the run's
// message.
class TraceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A task file read once, against which any number of schedules are
// checked, at the same time from several threads if need be: the TaskFile
// is never changed after it was read.
class Trace {
 public:
  // Reads the task file at `path` (plain, gzip or zstd), its task count
  // from where `count` says. Throws TraceError.
  explicit Trace(std::string path, TaskCount count = TaskCount::kHeader);

  const TaskFile& tasks() const { return *tasks_; }
  const std::string& path() const { return path_; }

  // Checks the schedule file at `schedule_path` as tessivo-report does; a
  // file that cannot be read gives the verdict "error". `name` is what the
  // page and the chart call it.
  // `time_tolerance` (microseconds) and `workload` are for a Batsim
  // jobs.csv (tessivo-report's --time-tolerance and --workload).
  CheckResult check_file(const std::string& schedule_path, bool all, double tau,
                         const std::string& name, std::int64_t time_tolerance = 0,
                         std::optional<std::string> workload = std::nullopt) const;

  // Checks the rows (settled) as the lines of a file.
  CheckResult check_rows(const ScheduleRows& rows, bool all, double tau, const std::string& name) const;

  // Checks every source, labelled `labels[k]` in the comparison's tables,
  // as tessivo-report compares schedule files (with --common-tasks when
  // `common_tasks`).
  ComparisonResult compare(std::vector<std::unique_ptr<ScheduleSource>> sources,
                           std::vector<std::string> labels, bool all, double tau,
                           bool common_tasks = false) const;

 private:
  // A run of the one schedule of `source` on this trace.
  CheckResult check(std::unique_ptr<ScheduleSource> source, RunSettings settings) const;
  // A run of every source, labelled as `labels` say, on this trace.
  ComparisonResult compare(std::vector<std::unique_ptr<ScheduleSource>> sources,
                           std::vector<std::string> labels, RunSettings settings) const;

  std::string path_;
  std::shared_ptr<const TaskFile> tasks_;
};

}  // namespace tessivo::python
