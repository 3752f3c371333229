#pragma once

#include <cstdint>

#include "io/line_reader.h"
#include "io/report.h"
#include "task_file/task_table.h"

namespace tessivo {

// What the schedule checks need from the task file.
struct TaskFile {
  std::int32_t n = 0;  // task count: the number of schedule lines to check
  std::int32_t m = 0;  // processor count: processors 0 to m exist
  bool found_zero_pj = false;
  TaskTable table;
};

// Checks the first `n` lines of the schedule file against the task file,
// echoing each line as it is tested. Returns true when all of them passed, or
// when the file gives out (or holds an empty line) after lines that passed
// have named every task with a non-zero processing time and an id up to `n`.
// Otherwise writes the message of the first violation, or the incomplete
// schedule report, and returns false.
bool check_schedule(LineReader& infile_s, TaskFile& tasks, Report& out);

}  // namespace tessivo
