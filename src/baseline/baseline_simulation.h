#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "baseline/baseline_jobs.h"
#include "baseline/queue_order.h"

namespace tessivo {

// The queue policy of a baseline schedule.
enum class QueuePolicy : std::uint8_t {
  kFcfs,          // first come, first served: only the front of the queue may start
  kEasy,          // EASY backfilling: later jobs may start when they do not delay the first
  kConservative,  // conservative backfilling: a job may start when it delays no job before it
};
std::optional<QueuePolicy> parse_queue_policy(std::string_view word);
// The policies' names, in the order above ("fcfs", "easy", "conservative").
std::span<const std::string_view> queue_policy_names();

// Told of each job as it starts, in the order the jobs start: the job, its
// start time and its processors, in increasing order.
using JobStarted =
    std::function<void(const BaselineJob& job, std::int64_t start, std::span<const std::int32_t> processors)>;

// Runs `jobs` (in order of submit time, then id; none wider than the
// machine) through a batch scheduler on processors 0 to machine_size-1, as
// an event simulation:
//
// - events come in time order; at each time t, the completions at t free
//   their processors, then the arrivals at t join the queue, then one
//   scheduling pass runs, with the queue in `order` at t;
// - under kFcfs and kEasy the pass starts the front of the queue while it
//   fits in the free processors; under kEasy it then computes the
//   reservation of the first job left (the shadow time, at which the
//   running jobs' estimated ends free enough processors for it, and the
//   extra processors left over then), and starts every other queued job, in
//   queue order, that fits and either ends by the shadow time by its
//   estimate or fits in the extra processors (which it then uses up);
// - under kConservative the pass gives every waiting job, in queue order, a
//   reservation: the earliest time at or after t at which it fits for its
//   estimate in the free processors, counting the running jobs until their
//   estimated ends and the reservations given before it in the pass; the
//   jobs whose reservation is t start. No reservation outlives its pass;
// - a job that starts takes the lowest-numbered free processors, and runs
//   for its run time.
//
// Memory follows the jobs and the processors, not the span of time.
void simulate_baseline(std::span<const BaselineJob> jobs, std::int32_t machine_size,
                       QueuePolicy policy, QueueOrder order, const JobStarted& started);

}  // namespace tessivo
