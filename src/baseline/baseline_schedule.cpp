/*
 * Makes a baseline schedule from a trace's jobs, either by simulating a queue policy or by
 * replaying the recorded starts. Both ways report through one callback, which checks the finish
 * time before passing the start on to the caller.
 */
#include "baseline/baseline_schedule.h"

#include <limits>

namespace tessivo {

BaselineJobs baseline_jobs_of(const TaskFile& tasks) {
  if (tasks.exact) {
    throw BaselineRefusal(BaselineRefusal::Reason::kNotSwfTrace,
                          "the trace is a Batsim workload; tessivo-schedule reads SWF traces");
  }
  return collect_baseline_jobs(tasks, tasks.m);
}

BaselineOutcome make_baseline(const BaselineJobs& jobs, std::int32_t machine_size, const BaselinePlan& plan,
                              const BaselineRowStarted& started) {
  // The finish is summed in 64 bits so that it can pass the 32-bit limit without overflowing: a
  // start at 2147483600 with a run time of 100 gives 2147483700 and is refused. Starts reported
  // before the refusal are not taken back, so a caller may already hold part of a schedule.
  const JobStarted start = [&](const BaselineJob& job, std::int64_t at,
                               std::span<const std::int32_t> processors) {
    const std::int64_t finish = at + job.run_time;
    if (finish > std::numeric_limits<std::int32_t>::max()) {
      throw BaselineRefusal(BaselineRefusal::Reason::kPastLatestTime,
                            "job " + std::to_string(job.id) + " would finish at " + std::to_string(finish) +
                                ", past the largest time tessivo reads (2147483647)");
    }
    started(job.id, at, finish, processors);
  };
  BaselineOutcome outcome;
  outcome.too_wide = jobs.too_wide;
  outcome.first_too_wide = jobs.first_too_wide;
  // Only the replay fills `left_out`; under a policy it keeps its default.
  if (plan.policy) {
    simulate_baseline(jobs.jobs, machine_size, *plan.policy, plan.order, start);
  } else {
    outcome.left_out = replay_recorded(jobs.jobs, machine_size, start);
  }
  return outcome;
}

// The number decides the wording: "1 job needs" with "never starts", "2 jobs need" with "never
// start".
std::string left_out_remarks(const BaselineOutcome& outcome, std::int32_t machine_size) {
  std::string text;
  if (outcome.too_wide != 0) {
    const bool one = outcome.too_wide == 1;
    text = "tessivo-schedule: " + std::to_string(outcome.too_wide) + (one ? " job needs" : " jobs need") +
           " more than the machine's " + std::to_string(machine_size) + " processors and never start" +
           (one ? "s" : "") + "; the first is job " + std::to_string(outcome.first_too_wide) +
           ": the schedule is incomplete\n";
  }
  return text + left_out_text(outcome.left_out);
}

}  // namespace tessivo
