#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batsim/jobs_file.h"
#include "task_file/task_file.h"

namespace tessivo {

// A job of the trace as a jobs.csv row is checked against it, in
// microseconds.
struct TraceJob {
  std::int64_t submit = 0;
  std::int64_t duration = ExactJob::kNone;  // none when the job's profile fixes none
  std::int64_t walltime = ExactJob::kNone;
  std::int32_t width = 0;
};

// The trace's jobs by record index: a Batsim workload's exact times, or an
// SWF trace's seconds scaled (its requested time, field 9, when above 0, is
// the walltime).
class TraceJobs {
 public:
  explicit TraceJobs(const TaskFile& tasks) : tasks_(tasks) {}

  bool is_workload() const { return tasks_.exact != nullptr; }
  // The highest processor that exists: resources - 1 of a workload, m of an SWF trace.
  std::int32_t highest() const { return is_workload() ? tasks_.exact->resources - 1 : tasks_.m; }
  TraceJob operator[](std::int32_t index) const;
  // The record's user id (SWF field 12), or -1.
  std::int32_t user(std::int32_t index) const {
    return tasks_.table.has_details() ? tasks_.table.details(index).user : -1;
  }

 private:
  const TaskFile& tasks_;
};


// What a row's duration (finish - start) must be, as its final state says:
// the job's duration when it completed, its walltime when it reached it, at
// most both when it was killed or failed; within `tolerance`. The text of
// the first rule it breaks ("processed for 10.5 which is different than
// required processing time 10"), if any. A duration the job's profile does
// not fix is not checked.
std::optional<std::string> duration_problem(const JobsRow& row, const TraceJob& job,
                                            std::int64_t tolerance);

}  // namespace tessivo
