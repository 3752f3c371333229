#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "baseline/baseline_jobs.h"
#include "baseline/baseline_simulation.h"
#include "baseline/queue_order.h"
#include "baseline/recorded_schedule.h"
#include "task_file/task_file.h"

namespace tessivo {

// The name of the recorded schedule where a policy is named: a baseline's
// policy is one of queue_policy_names() or this.
inline constexpr std::string_view kRecordedPolicy = "recorded";

// How a baseline schedule is made: a batch scheduler's policy with the
// order of its queue, or, without a policy, the schedule the trace records.
struct BaselinePlan {
  std::optional<QueuePolicy> policy;  // none: the recorded schedule
  QueueOrder order = QueueOrder::kSubmit;
};

// A baseline that cannot be made, with the message that says why: a trace
// that is not an SWF trace, a job that would finish past the times tessivo
// reads.
struct BaselineRefusal : std::runtime_error {
  enum class Reason : std::uint8_t { kNotSwfTrace, kPastLatestTime };
  BaselineRefusal(Reason why, const std::string& message) : std::runtime_error(message), reason(why) {}
  Reason reason;
};

// The jobs a baseline of `tasks` schedules on its m processors. Throws
// BaselineRefusal for a Batsim workload: its schedule is Batsim's own, and
// a baseline is written in tessivo's format, in whole seconds.
BaselineJobs baseline_jobs_of(const TaskFile& tasks);

// Each start of a baseline schedule: the job, its start and finish, and the
// processors it takes.
using BaselineRowStarted = std::function<void(std::int32_t id, std::int64_t start, std::int64_t finish,
                                              std::span<const std::int32_t> processors)>;

// What a baseline left out: the jobs wider than the machine, which never
// start, and those the recorded schedule leaves out.
struct BaselineOutcome {
  std::int64_t too_wide = 0;
  std::int32_t first_too_wide = -1;  // the lowest id among them, or -1
  RecordedOutcome left_out;
};

// Makes the schedule of `jobs` on processors 0 to machine_size-1 under
// `plan` and tells `started` of each start, in start order: the one driver
// of tessivo-schedule and the Python module. Throws BaselineRefusal when a
// job would finish past 2147483647, the largest time a schedule line holds.
BaselineOutcome make_baseline(const BaselineJobs& jobs, std::int32_t machine_size, const BaselinePlan& plan,
                              const BaselineRowStarted& started);

// What tessivo-schedule tells of the jobs left out, a line each kind, each
// ending in a line end; empty when none was.
std::string left_out_remarks(const BaselineOutcome& outcome, std::int32_t machine_size);

}  // namespace tessivo
