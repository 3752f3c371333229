#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_file_problem.h"

namespace tessivo {

// What the header of a task file settles.
struct Header {
  std::int32_t m;  // processor count: the larger of MaxProcs and MaxNodes
  std::int32_t n;  // task count: the smaller of MaxJobs and MaxRecords
};

// Reads the header comment lines of the task file until MaxProcs, MaxNodes and
// MaxJobs or MaxRecords are known, writing a warning wherever two keys for one
// count disagree, then passes over the remaining comment lines. MaxNodes may
// be missing: then every comment line is read for keys. The first line after
// the comments is left unread in `task_file`, for the records. On a header
// that ends before MaxProcs and MaxJobs or MaxRecords, or a key value outside
// the 32-bit range, writes the message and returns nothing, the problem in
// `problem` when given: the run has failed. `task_file_name` is for messages.
std::optional<Header> read_header(LineReader& task_file, std::string_view task_file_name,
                                  Report& out, TaskFileProblem* problem = nullptr);

}  // namespace tessivo
