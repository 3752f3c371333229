#pragma once

#include "io/line_reader.h"
#include "io/progress.h"
#include "io/report.h"
#include "occupancy/list_occupancy.h"
#include "occupancy/tree_occupancy.h"
#include "task_file/task_file.h"

namespace tessivo {

// Checks the first `n` lines of the schedule file against the task file,
// echoing each line as it is tested. Returns true when all of them passed, or
// when the file gives out (or holds an empty line) after lines that passed
// have named every task with a non-zero processing time and an id up to `n`.
// Otherwise writes the message of the first violation, or the incomplete
// schedule report, and returns false.
//
// `Occupancy` keeps the busy intervals of the processors: TreeOccupancy, or
// the plain ListOccupancy that defines its answers. Both give the same report.
//
// `progress`, when given, is told of the lines read.
template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    Progress* progress = nullptr);

extern template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&,
                                                   Progress*);
extern template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&,
                                                   Progress*);

}  // namespace tessivo
