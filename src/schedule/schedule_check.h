#pragma once

#include <cstdint>

#include "io/line_reader.h"
#include "io/progress.h"
#include "io/report.h"
#include "occupancy/list_occupancy.h"
#include "occupancy/tree_occupancy.h"
#include "schedule/schedule_lines.h"
#include "task_file/task_file.h"

namespace tessivo {

// How the schedule is checked; none of it changes the report.
struct CheckOptions {
  Progress* progress = nullptr;  // told of the lines read, when given
  ThreadOptions threading;
};

// Checks the first `n` lines of the schedule file against the task file,
// echoing each line as it is tested. Returns true when all of them passed, or
// when the file gives out (or holds an empty line) after lines that passed
// have named every task with a non-zero processing time and an id up to `n`.
// Otherwise writes the message of the first violation, or the incomplete
// schedule report, and returns false.
//
// `Occupancy` keeps the busy intervals of the processors: TreeOccupancy, or
// the plain ListOccupancy that defines its answers. Both give the same report.
template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    const CheckOptions& options = {});

extern template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&,
                                                   const CheckOptions&);
extern template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&,
                                                   const CheckOptions&);

}  // namespace tessivo
