#pragma once

#include <cstdint>

#include "io/report.h"
#include "task_file/records.h"
#include "task_file/task_file_sink.h"

namespace tessivo {

// tessivo's sink of the task file: writes each event into the report, as
// the line tessivo prints for it (the warnings, the skip lines, the summary
// line, the refusal's message).
class TaskFilePrinter final : public TaskFileSink {
 public:
  explicit TaskFilePrinter(Report& out) : out_(out) {}

  void processor_counts_differ(std::int32_t max_nodes, std::int32_t max_procs,
                               std::int32_t m) override;
  void task_counts_differ(std::int32_t max_records, std::int32_t max_jobs,
                          std::int32_t n) override;
  void record_skipped(const TaskRecord& record, std::int64_t skipped) override;
  void ended_early(std::int32_t n) override;
  void records_read(std::int32_t n, const RecordCounts& counts) override;
  void refused(const TaskFileProblem& problem) override;

 private:
  Report& out_;
};

}  // namespace tessivo
