#pragma once

#include <cstdint>

#include "task_file/task_file_problem.h"
#include "task_file/task_table.h"

namespace tessivo {

struct RecordCounts;

// What the task-file reader tells of the file as it reads it, in file
// order: the header's disagreeing keys, each skipped record, an early end,
// and either the counts of the records or the refusal of the file.
// tessivo's sink (TaskFilePrinter) prints each event as its report has it;
// the other programs keep the refusal alone (RefusalSink) or nothing.
//
// Every event does nothing here, so a sink overrides what it needs, and
// TaskFileSink itself ignores them all. The calls are virtual: the reader is
// compiled once, and an event is rare (a few a file, one per skipped record)
// beside the records it reads, none of which calls the sink.
class TaskFileSink {
 public:
  virtual ~TaskFileSink() = default;

  // The values held for MaxNodes and MaxProcs differ once both were read
  // (a key read again holds its later value): `m`, the larger, is the
  // processor count.
  virtual void processor_counts_differ(std::int32_t /*max_nodes*/, std::int32_t /*max_procs*/,
                                       std::int32_t /*m*/) {}
  // The values held for MaxRecords and MaxJobs differ once a task count
  // was read (a key not read yet holds 0): `n`, the smaller, is the task
  // count.
  virtual void task_counts_differ(std::int32_t /*max_records*/, std::int32_t /*max_jobs*/,
                                  std::int32_t /*n*/) {}
  // `record` has a negative ready time, processing time or width, and is
  // left out of the table; `skipped` records were, this one included.
  virtual void record_skipped(const TaskRecord& /*record*/, std::int64_t /*skipped*/) {}
  // The records ended before the one whose id is the header's task count:
  // the task count becomes `n`, the id of the last record line.
  virtual void ended_early(std::int32_t /*n*/) {}
  // The records were read: the final task count `n`, and the counts.
  virtual void records_read(std::int32_t /*n*/, const RecordCounts& /*counts*/) {}
  // The file is refused (the header lacks keys, or a number is out of
  // range); nothing is told after it.
  virtual void refused(const TaskFileProblem& /*problem*/) {}
};

// Keeps why the file was refused, and nothing else: for the programs that
// print none of tessivo's report but say why they stop.
class RefusalSink final : public TaskFileSink {
 public:
  void refused(const TaskFileProblem& problem) override { problem_ = problem; }
  const TaskFileProblem& problem() const { return problem_; }

 private:
  TaskFileProblem problem_;
};

}  // namespace tessivo
