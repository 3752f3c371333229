#pragma once

#include <cstdint>
#include <optional>

#include "io/line_reader.h"
#include "task_file/header.h"
#include "task_file/task_file_sink.h"
#include "task_file/task_table.h"

namespace tessivo {

// The counts of the record phase, as its summary line gives them.
struct RecordCounts {
  std::int64_t accepted = 0;   // records in the table
  std::int64_t zero_time = 0;  // accepted records whose processing time is 0
  std::int64_t skipped = 0;    // records dropped for a negative field

  bool has_zero_time_tasks() const { return zero_time > 0; }
};

// Which fields of a record are kept: the checked ones (id, ready time,
// processing time, width), or those and the RecordDetails, which cost the
// reading of seven more fields a line, or the checked ones and the number of
// the line each record was read from (what cuts windows from a trace needs).
enum class RecordFields : std::uint8_t { kChecked, kWithDetails, kWithLines };

// What the records of a task file give.
struct Records {
  TaskTable table;
  RecordCounts counts;
  // The task count: the header's, or, when the file ends before the record
  // whose id equals it, the id of the last record line. Under
  // TaskCount::kRecords, the largest id of an accepted record (0 for none).
  std::int32_t n = 0;
};

// Reads the task records from the first line after the header on, into a
// table, until the record whose id equals the header's task count
// `header_n`, the end of the file or an empty line. Records with a negative
// ready time, processing time or processor count are skipped, each told to
// `sink`, and so is an end before that record. Tells the counts and returns
// the records, or tells the refusal and returns nothing for a number outside
// the 32-bit range.
//
// Under TaskCount::kRecords `header_n` is not used: no id ends the reading,
// which goes on to the end of the file or an empty line, n is the largest id
// of an accepted record, and a line that lacks a field is skipped (its
// processing time stands as -1), as a line before the header's task count
// is.
std::optional<Records> read_records(LineReader& task_file, std::int32_t header_n,
                                    TaskFileSink& sink,
                                    RecordFields fields = RecordFields::kChecked,
                                    TaskCount count = TaskCount::kHeader);

}  // namespace tessivo
