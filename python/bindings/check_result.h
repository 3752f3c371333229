#pragma once

#include <optional>
#include <string>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "run/run.h"
#include "run/run_documents.h"
#include "run/run_recording.h"
#include "run/task_columns.h"

namespace tessivo::python {

// What a check of one schedule found: the run's result, and the run's
// recording of the passed lines, from which the run's documents (the JSON
// document, the page, the chart, the jobs table) are made on demand, as
// tessivo-report makes them from the same files.
class CheckResult {
 public:
  CheckResult(RunResult result, RunRecording recording, std::optional<std::string> schedule_path)
      : result_(std::move(result)),
        recording_(std::move(recording)),
        schedule_path_(std::move(schedule_path)) {}

  const Audit& audit() const { return result_.schedules.front().audit; }
  const Metrics& metrics() const { return result_.schedules.front().metrics; }

  // The document of `kind`, as tessivo-report writes it for the same files.
  std::string document(DocumentKind kind) const { return recording_.document(kind, result_); }

  // The tasks that passed, a row each in line order (none when the
  // schedule could not be read).
  TaskColumns task_columns() const {
    if (!result_.tasks) return {};
    return tessivo::task_columns(result_.schedules.front(), *result_.tasks);
  }

  // Writes `text` to `path` through the output set (beside it, then renamed
  // into place). A path that names the trace's file or the schedule's throws
  // std::invalid_argument; a file that cannot be written std::runtime_error
  // with the reason.
  void write(const std::string& path, const std::string& text) const;

 private:
  RunResult result_;
  RunRecording recording_;
  std::optional<std::string> schedule_path_;
};

}  // namespace tessivo::python
