#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_result.h"
#include "run/run.h"
#include "run/schedule_source.h"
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

  // Checks every source, labelled `labels[k]` in the comparison's tables,
  // as tessivo-report compares schedule files (with --common-tasks when
  // `common_tasks`; `formats` as its --time-tolerance and --workload say).
  // A check of one schedule is a comparison of one.
  ComparisonResult compare(std::vector<std::unique_ptr<ScheduleSource>> sources,
                           std::vector<std::string> labels, bool all, double tau, bool common_tasks,
                           FormatOptions formats) const;

 private:
  std::string path_;
  std::shared_ptr<const TaskFile> tasks_;
};

}  // namespace tessivo::python
