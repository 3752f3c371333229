#pragma once

#include <cstdint>
#include <string>

#include "task_file/records.h"
#include "task_file/task_file_sink.h"

namespace tessivo {

// What the task-file reader told its sink, as values, one event a line:
//   nodes=<MaxNodes> procs=<MaxProcs> -> m=<m>
//   records=<MaxRecords> jobs=<MaxJobs> -> n=<n>
//   skipped <count>: {<id> <ready> <duration> <width>}
//   ended early: n=<n>
//   read: n=<n> accepted=<accepted> zero=<zero time> skipped=<skipped>
//   refused: lacks[ MaxProcs][ MaxJobs], <file name>
//   refused: line <line> field <field>
struct TaskFileEvents final : TaskFileSink {
  std::string text;

  void processor_counts_differ(std::int32_t max_nodes, std::int32_t max_procs,
                               std::int32_t m) override {
    text += "nodes=" + std::to_string(max_nodes) + " procs=" + std::to_string(max_procs) +
            " -> m=" + std::to_string(m) + "\n";
  }
  void task_counts_differ(std::int32_t max_records, std::int32_t max_jobs,
                          std::int32_t n) override {
    text += "records=" + std::to_string(max_records) + " jobs=" + std::to_string(max_jobs) +
            " -> n=" + std::to_string(n) + "\n";
  }
  void record_skipped(const TaskRecord& r, std::int64_t skipped) override {
    text += "skipped " + std::to_string(skipped) + ": {" + std::to_string(r.id) + " " +
            std::to_string(r.ready) + " " + std::to_string(r.duration) + " " +
            std::to_string(r.width) + "}\n";
  }
  void ended_early(std::int32_t n) override { text += "ended early: n=" + std::to_string(n) + "\n"; }
  void records_read(std::int32_t n, const RecordCounts& counts) override {
    text += "read: n=" + std::to_string(n) + " accepted=" + std::to_string(counts.accepted) +
            " zero=" + std::to_string(counts.zero_time) +
            " skipped=" + std::to_string(counts.skipped) + "\n";
  }
  void refused(const TaskFileProblem& problem) override {
    if (problem.kind == TaskFileProblem::Kind::kMissingKeys) {
      text += std::string("refused: lacks") + (problem.lacks_processors ? " MaxProcs" : "") +
              (problem.lacks_task_count ? " MaxJobs" : "") + ", " + problem.file_name + "\n";
    } else {
      text += "refused: line " + std::to_string(problem.line) + " field " +
              std::to_string(problem.field) + "\n";
    }
  }
};

}  // namespace tessivo
