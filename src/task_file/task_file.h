#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "io/line_reader.h"
#include "task_file/exact_times.h"
#include "task_file/header.h"
#include "task_file/records.h"
#include "task_file/task_file_sink.h"
#include "task_file/task_table.h"

namespace tessivo {

// Everything a schedule is checked against, as the task file settles it.
struct TaskFile {
  std::int32_t m = 0;  // processor count: processors 0 to m exist
  std::int32_t n = 0;  // task count: schedule lines to check, and the largest id a line may name
  TaskTable table;
  RecordCounts counts;
  TraceClock clock;  // when the trace began, where its header says
  // The times to the microsecond of a trace that has finer ones than its
  // table's whole seconds (a Batsim workload); none for an SWF trace. A
  // workload's times reach 10^12 s, beyond the table's 32-bit seconds, which
  // then hold the largest: what reads a workload's times in seconds reads
  // them here, through ready_seconds() and duration_seconds().
  std::shared_ptr<const ExactTimes> exact;

  // The ready time and the processing time of record `index` in whole
  // seconds (rounded down for a workload's); the processing time is -1 for
  // a workload's job whose profile fixes none.
  std::int64_t ready_seconds(std::int32_t index) const;
  std::int64_t duration_seconds(std::int32_t index) const;
};

// Reads the task file from its first line: the header, then the records,
// telling `sink` what it finds on the way (the disagreeing keys, the skipped
// records, an early end, the counts). Returns nothing after telling the
// refusal of a header without the keys it needs or of a number out of range.
// `name` is the file's name, for messages. `fields` says whether the
// records' details are kept too, `count` where n comes from.
std::optional<TaskFile> read_task_file(LineReader& task_file, std::string_view name,
                                       TaskFileSink& sink,
                                       RecordFields fields = RecordFields::kChecked,
                                       TaskCount count = TaskCount::kHeader);

}  // namespace tessivo
