#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_table.h"

namespace tessivo {

// The counts of the record phase, as its summary line gives them.
struct RecordCounts {
  std::int64_t goodtasks = 0;  // accepted records
  std::int64_t zerotasks = 0;  // accepted records whose processing time is 0
  std::int64_t skiped = 0;     // records dropped for a negative field

  // An accepted record has processing time 0.
  bool found_zero_pj() const { return zerotasks > 0; }
};

// Reads the task records, starting with `ohneline` (the first line after the
// header) and going on in `infile_t`, into `table`, until the record whose id
// equals `n`, the end of the file or an empty line. Records with a negative
// ready time, processing time or processor count are skipped with a line each.
// When the file ends first, `n` becomes the id of the last record line. Writes
// the summary line and returns the counts, or writes the message and returns
// nothing for a number outside the 32-bit range.
std::optional<RecordCounts> read_records(LineReader& infile_t, std::string_view ohneline,
                                         std::int32_t& n, TaskTable& table, Report& out);

}  // namespace tessivo
