#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baseline/baseline_schedule.h"
#include "memory/large_tables.h"
#include "schedule/schedule_rows.h"
#include "task_file/task_file.h"

namespace tessivo::python {

// A baseline schedule made in memory, as tessivo-schedule makes it: its
// lines in start order, as rows (settled), and the jobs left out.
struct BaselineSchedule {
  // The rows' processors, which the rows borrow: a large schedule's (CEA-
  // Curie's are 860 MB) are held in huge pages, filled without a page fault
  // every 4 KiB.
  LargeVector<std::int32_t> processors;
  ScheduleRows rows;
  BaselineSchedule() = default;
  BaselineSchedule(const BaselineSchedule&) = delete;  // the rows would borrow another's
  BaselineSchedule& operator=(const BaselineSchedule&) = delete;
  BaselineOutcome outcome;  // the jobs left out
};

// The schedule of `tasks` under `plan`. Throws BaselineRefusal, with
// tessivo-schedule's message, for a workload or a job that would finish past
// the largest time tessivo reads.
std::shared_ptr<const BaselineSchedule> make_baseline_schedule(const TaskFile& tasks, const BaselinePlan& plan);

// The schedule in tessivo's format, exactly as tessivo-schedule writes it.
std::string baseline_text(const BaselineSchedule& schedule);

}  // namespace tessivo::python
