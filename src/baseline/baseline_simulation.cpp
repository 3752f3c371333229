#include "baseline/baseline_simulation.h"

#include <algorithm>
#include <queue>
#include <set>
#include <stdexcept>

#include "baseline/free_processors.h"
#include "baseline/waiting_queue.h"

namespace tessivo {

std::optional<QueuePolicy> parse_queue_policy(std::string_view word) {
  if (word == "fcfs") return QueuePolicy::kFcfs;
  if (word == "easy") return QueuePolicy::kEasy;
  return std::nullopt;
}

namespace {

// A running job, in the order its estimated end comes (ties by id): the
// order in which the head's reservation counts on its processors.
struct PlannedEnd {
  std::int64_t estimated_end;
  std::int32_t id;
  std::int32_t job;  // index into the jobs

  bool operator<(const PlannedEnd& other) const {
    return estimated_end != other.estimated_end ? estimated_end < other.estimated_end
                                                : id < other.id;
  }
};

// A running job by its actual end, earliest on top of the heap.
struct Completion {
  std::int64_t end;
  std::int32_t job;
  bool operator>(const Completion& other) const { return end > other.end; }
};

class Simulation {
 public:
  Simulation(std::span<const BaselineJob> jobs, std::int32_t machine_size, QueuePolicy policy,
             const JobStarted& started)
      : jobs_(jobs), policy_(policy), started_(started), free_(machine_size),
        processors_of_(jobs.size()), start_of_(jobs.size(), -1), queue_(jobs) {
    for (const BaselineJob& job : jobs) {
      if (job.width > machine_size) throw std::invalid_argument("a job is wider than the machine");
    }
  }

  void run() {
    std::size_t next_arrival = 0;
    while (next_arrival < jobs_.size() || !completions_.empty()) {
      std::int64_t now = next_arrival < jobs_.size() ? jobs_[next_arrival].submit : INT64_MAX;
      if (!completions_.empty()) now = std::min(now, completions_.top().end);
      while (!completions_.empty() && completions_.top().end == now) {
        complete(completions_.top().job);
        completions_.pop();
      }
      while (next_arrival < jobs_.size() && jobs_[next_arrival].submit == now) {
        queue_.join(static_cast<std::int32_t>(next_arrival++));
      }
      schedule(now);
    }
  }

 private:
  void start(std::int32_t job, std::int64_t now) {
    const BaselineJob& details = jobs_[static_cast<std::size_t>(job)];
    std::vector<std::int32_t>& processors = processors_of_[static_cast<std::size_t>(job)];
    free_.take(details.width, processors);
    start_of_[static_cast<std::size_t>(job)] = now;
    completions_.push(Completion{now + details.run_time, job});
    if (policy_ == QueuePolicy::kEasy) {
      planned_ends_.insert(PlannedEnd{now + details.estimate, details.id, job});
    }
    started_(details, now, processors);
  }

  void complete(std::int32_t job) {
    std::vector<std::int32_t>& processors = processors_of_[static_cast<std::size_t>(job)];
    free_.give_back(processors);
    processors = std::vector<std::int32_t>();  // its memory back: only running jobs hold some
    if (policy_ == QueuePolicy::kEasy) {
      const BaselineJob& details = jobs_[static_cast<std::size_t>(job)];
      planned_ends_.erase(
          PlannedEnd{start_of_[static_cast<std::size_t>(job)] + details.estimate, details.id, job});
    }
  }

  void schedule(std::int64_t now) {
    // First come, first served: the head starts while it fits.
    std::int32_t head = queue_.head();
    while (head != WaitingQueue::kNone &&
           jobs_[static_cast<std::size_t>(head)].width <= free_.free_count()) {
      queue_.leave(head);
      start(head, now);
      head = queue_.head();
    }
    if (policy_ == QueuePolicy::kEasy && head != WaitingQueue::kNone) backfill(head, now);
  }

  void backfill(std::int32_t head, std::int64_t now) {
    // The head's reservation: the estimated end at which, counting the
    // processors of the running jobs in order of estimated end, the head
    // first fits, and how many processors it leaves over then.
    const std::int64_t head_width = jobs_[static_cast<std::size_t>(head)].width;
    std::int64_t available = free_.free_count();
    std::int64_t shadow = now;
    for (const PlannedEnd& running : planned_ends_) {
      available += jobs_[static_cast<std::size_t>(running.job)].width;
      if (available >= head_width) {
        shadow = running.estimated_end;
        break;
      }
    }
    std::int64_t extra = available - head_width;

    // Every other queued job, in queue order, that fits in the free
    // processors and either ends by the shadow time by its estimate or fits
    // in the extra processors, which it then uses up. The queue hands out
    // only such jobs, passing over the others.
    const std::int64_t longest_estimate = shadow - now;
    for (std::int32_t job = queue_.next_startable(head + 1, free_.free_count(), longest_estimate, extra);
         job != WaitingQueue::kNone;
         job = queue_.next_startable(job + 1, free_.free_count(), longest_estimate, extra)) {
      const BaselineJob& details = jobs_[static_cast<std::size_t>(job)];
      if (details.estimate > longest_estimate) extra -= details.width;
      queue_.leave(job);
      start(job, now);
    }
  }

  std::span<const BaselineJob> jobs_;
  QueuePolicy policy_;
  const JobStarted& started_;
  FreeProcessors free_;
  std::vector<std::vector<std::int32_t>> processors_of_;  // of the running jobs, by job
  std::vector<std::int64_t> start_of_;                     // by job, -1 before it starts
  std::priority_queue<Completion, std::vector<Completion>, std::greater<>> completions_;
  std::set<PlannedEnd> planned_ends_;  // the running jobs, under kEasy
  WaitingQueue queue_;
};

}  // namespace

void simulate_baseline(std::span<const BaselineJob> jobs, std::int32_t machine_size,
                       QueuePolicy policy, const JobStarted& started) {
  Simulation(jobs, machine_size, policy, started).run();
}

}  // namespace tessivo
