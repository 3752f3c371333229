#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baseline/baseline_simulation.h"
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
  std::int64_t too_wide = 0;         // jobs wider than the machine, which never start
  std::int32_t first_too_wide = -1;  // the lowest id among them, or -1
};

// The schedule of `tasks` under `policy` and `order`. Throws
// std::overflow_error when a job would finish past the largest time tessivo
// reads, with tessivo-schedule's message.
std::shared_ptr<const BaselineSchedule> make_baseline_schedule(const TaskFile& tasks, QueuePolicy policy,
                                                              QueueOrder order);

// The schedule in tessivo's format, exactly as tessivo-schedule writes it.
std::string baseline_text(const BaselineSchedule& schedule);

}  // namespace tessivo::python
