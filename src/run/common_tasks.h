#pragma once

#include <vector>

#include "compare/compared_schedule.h"
#include "task_file/task_file.h"

namespace tessivo {

// The tasks that every schedule that passed ran, of the schedules of a
// comparison checked against `tasks`; a task is known by its record, so the
// memory follows the trace's records whatever its ids.
//
// With `measure` (--common-tasks), every schedule's metrics are computed
// again over its lines of those tasks alone, on the trace's machine with
// the bounded-slowdown threshold `tau`; a schedule that did not pass is
// measured over those of its lines too. A schedule whose lines are all of
// common tasks keeps its metrics as they are. Without a schedule that
// passed, nothing changes.
CommonTasks common_tasks(const TaskFile& tasks, std::vector<ComparedSchedule>& schedules,
                         bool measure, double tau);

}  // namespace tessivo
