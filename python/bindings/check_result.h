#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "chart/chart.h"
#include "task_file/task_file.h"

namespace tessivo::python {

// What a check of one schedule found, with what its outputs need: the
// audit, its metrics, and each passed line's processors (as the line lists
// them, in ranges), so that the page, the chart and the jobs table are made
// from the result without checking again.
class CheckResult {
 public:
  CheckResult(Audit audit, double tau, std::shared_ptr<const TaskFile> tasks, std::string trace_path,
              std::optional<std::string> schedule_path, std::string schedule_name,
              std::vector<ProcessorRange> ranges, std::vector<std::size_t> range_offsets);

  const Audit& audit() const { return audit_; }
  const Metrics& metrics() const { return metrics_; }

  // tessivo-report's outputs for the same files: --json, --html, --svg and
  // --csv. The page and the chart name the trace and the schedule as
  // tessivo-report names its two file arguments.
  std::string json() const;
  std::string html() const;
  std::string svg() const;
  std::string csv() const;

  // Writes `text` to `path` through an OutputFile (beside it, then renamed
  // into place). Refuses the trace's file and the schedule's with
  // std::invalid_argument; a file that cannot be written throws
  // std::runtime_error with the reason.
  void write(const std::string& path, const std::string& text) const;

 private:
  // The chart of the passed lines, as tessivo-report gathers it.
  ChartBuilder chart() const;
  std::string title() const { return trace_path_ + " and " + schedule_name_; }

  Audit audit_;
  Metrics metrics_;
  std::shared_ptr<const TaskFile> tasks_;
  std::string trace_path_;
  std::optional<std::string> schedule_path_;
  std::string schedule_name_;
  std::vector<ProcessorRange> ranges_;       // the passed lines' processors, one after another
  std::vector<std::size_t> range_offsets_;   // scheduled task k's are ranges_[offsets[k]:offsets[k + 1]]
};

}  // namespace tessivo::python
