#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_result.h"
#include "run/run.h"
#include "run/schedule_source.h"
#include "task_file/task_file.h"
#include "window/trace_windows.h"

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

  // The windows of the trace (window/trace_windows.h), cut from the file
  // read again, whole, the first time they are asked for. Throws
  // std::invalid_argument for a Batsim workload, TraceError for a file that
  // can no longer be read.
  const TraceWindows& windows() const;

  // The window of `jobs` tasks from the task `first_id`, as a trace of its
  // own, read from its text. Throws std::invalid_argument for an id that no
  // task has or a window that passes the last task.
  Trace window(std::int32_t first_id, std::int64_t jobs) const;

  // The text a trace was read from when it is not a file (a window), else
  // nothing.
  const std::string* text() const { return text_.get(); }

 private:
  // A window: the trace of `text`, called `path` in messages.
  Trace(std::string path, std::shared_ptr<const std::string> text);

  // The windows, cut once by whichever thread asks first; copies of a
  // Trace share them.
  struct CutWindows {
    std::once_flag once;
    std::shared_ptr<const TraceWindows> windows;
  };

  std::string path_;
  TaskCount count_ = TaskCount::kHeader;
  std::shared_ptr<const TaskFile> tasks_;
  std::shared_ptr<const std::string> text_;
  std::shared_ptr<CutWindows> cut_ = std::make_shared<CutWindows>();
};

}  // namespace tessivo::python
