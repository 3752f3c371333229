#pragma once

#include <cstdint>
#include <vector>

namespace tessivo {

// A trace's times to the microsecond, for a trace that has times finer than
// whole seconds (a Batsim workload): what a Batsim jobs.csv is checked
// against. An SWF trace has none: its whole seconds are in its TaskTable.
struct ExactJob {
  static constexpr std::int64_t kNone = -1;
  std::int64_t submit = 0;         // microseconds
  std::int64_t duration = kNone;   // microseconds; kNone when the job's profile fixes none
  std::int64_t walltime = kNone;   // microseconds; kNone when the job has none
};

struct ExactTimes {
  std::vector<ExactJob> jobs;   // by record index of the TaskTable
  std::int32_t resources = 0;   // the machine: resources 0 to resources - 1
  std::int64_t unfixed = 0;     // jobs whose profile fixes no duration
};

}  // namespace tessivo
