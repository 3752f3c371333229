#pragma once

#include <cstdint>
#include <vector>

#include "task_file/task_file.h"

namespace tessivo {

// A job of a baseline schedule: a task that tessivo needs a line for, with
// what a batch scheduler knows of it.
struct BaselineJob {
  std::int32_t id;
  std::int32_t submit;    // the ready time: the job joins the queue then
  std::int32_t run_time;  // the processing time: the job runs for exactly this
  std::int32_t estimate;  // what the scheduler plans with: the larger of the run time and the requested time
  std::int32_t width;     // processors
  std::int32_t wait = -1;  // the wait the log recorded (field 3), -1 when unknown: the recorded schedule's
};

// The jobs of a trace, in queue order (submit time, then id), and those that
// no machine of `machine_size` processors can ever start.
struct BaselineJobs {
  std::vector<BaselineJob> jobs;
  std::int64_t too_wide = 0;         // jobs left out for needing more processors than the machine has
  std::int32_t first_too_wide = -1;  // the lowest id among them, or -1
};

// The larger of the run time and the requested time; a requested time of 0
// or less (absent, or -1 as traces write "unknown") gives the run time.
std::int64_t job_estimate(std::int64_t run_time, std::int64_t requested_time);

// Every accepted record of `tasks` with a non-zero processing time and an id
// not above n. Uses the records' requested times and waits when the table
// kept them (RecordFields::kWithDetails); otherwise the estimate is the run
// time and the wait -1.
BaselineJobs collect_baseline_jobs(const TaskFile& tasks, std::int64_t machine_size);

}  // namespace tessivo
