#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "compare/comparison_table.h"
#include "run/document_kind.h"
#include "run/run.h"
#include "run/run_recording.h"
#include "run/schedule_result.h"
#include "run/task_columns.h"

namespace tessivo::python {

// Writes `text` to `path` through the output set (beside it, then renamed
// into place). A path that names `trace` or one of `schedules` throws
// std::invalid_argument; a file that cannot be written std::runtime_error
// with the reason.
void write_document(const std::string& path, const std::string& text, const std::string& trace,
                    const std::vector<std::optional<std::string>>& schedules);

// What a run checked: its result, its recording of the passed lines (from
// which the documents are made on demand, as tessivo-report makes them from
// the same files), and each schedule's file, when it has one.
struct RunOutcome {
  RunResult result;
  RunRecording recording;
  std::vector<std::optional<std::string>> paths;
};

// What the check of one schedule found: schedule `k` of a run, as a check
// of it alone would have found it.
class CheckResult {
 public:
  CheckResult(std::shared_ptr<const RunOutcome> outcome, std::size_t k) : outcome_(std::move(outcome)), k_(k) {}

  const Audit& audit() const { return outcome_->result.schedules[k_].audit; }
  const Metrics& metrics() const { return outcome_->result.schedules[k_].metrics; }

  // The document of `kind`, as tessivo-report writes it for the schedule's
  // file alone.
  std::string document(DocumentKind kind) const {
    return outcome_->recording.schedule_document(k_, kind, outcome_->result);
  }

  // The tasks that passed, a row each in line order (none when the
  // schedule could not be read).
  TaskColumns task_columns() const {
    if (!outcome_->result.tasks) return {};
    return tessivo::task_columns(outcome_->result.schedules[k_], *outcome_->result.tasks);
  }

  // What the check found, as a value that needs nothing else.
  std::shared_ptr<const ScheduleResult> value() const {
    return std::make_shared<const ScheduleResult>(schedule_result(outcome_->result, k_));
  }

  // The run's inputs, which no output may replace.
  const std::string& trace() const { return outcome_->result.trace; }
  const std::vector<std::optional<std::string>>& paths() const { return outcome_->paths; }

 private:
  std::shared_ptr<const RunOutcome> outcome_;
  std::size_t k_;
};

// What a comparison of several schedules found: each schedule's result, and
// the comparison's documents, as tessivo-report writes them for the same
// files.
class ComparisonResult {
 public:
  explicit ComparisonResult(std::shared_ptr<const RunOutcome> outcome) : outcome_(std::move(outcome)) {}

  std::size_t size() const { return outcome_->result.schedules.size(); }
  CheckResult schedule(std::size_t k) const { return CheckResult(outcome_, k); }

  // The comparison's document of `kind`.
  std::string document(DocumentKind kind) const { return outcome_->recording.document(kind, outcome_->result); }

  // The table of headline metrics of the schedules, as the comparison
  // shows it.
  ComparisonTable table() const { return comparison_table(outcome_->result.schedules, outcome_->result.common); }

  // The run's inputs, which no output may replace.
  const std::string& trace() const { return outcome_->result.trace; }
  const std::vector<std::optional<std::string>>& paths() const { return outcome_->paths; }

 private:
  std::shared_ptr<const RunOutcome> outcome_;
};

}  // namespace tessivo::python
