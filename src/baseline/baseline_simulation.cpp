#include "baseline/baseline_simulation.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <set>
#include <stdexcept>

#include "baseline/free_processors.h"
#include "baseline/free_profile.h"
#include "baseline/pass_order.h"
#include "baseline/waiting_queue.h"

namespace tessivo {

namespace {

// Each policy's name, at the place of its enumerator.
constexpr std::string_view kPolicyNames[] = {"fcfs", "easy", "conservative"};

}  // namespace

std::optional<QueuePolicy> parse_queue_policy(std::string_view word) {
  for (std::size_t k = 0; k < std::size(kPolicyNames); ++k) {
    if (word == kPolicyNames[k]) return static_cast<QueuePolicy>(k);
  }
  return std::nullopt;
}

std::span<const std::string_view> queue_policy_names() { return kPolicyNames; }

namespace {

// A running job, in the order its estimated end comes (ties by id): the
// order in which a reservation counts on its processors.
struct PlannedEnd {
  std::int64_t estimated_end;
  std::int32_t id;
  std::int32_t job;  // its place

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

constexpr std::int32_t kNone = PassOrder::kNone;

// The place of each job: its rank in the queue's order when that is fixed
// in advance, else its rank in the order given (submit time, then id).
std::vector<std::int32_t> places_of(std::span<const BaselineJob> jobs, QueueOrder order) {
  if (!order_changes_with_time(order)) return queue_places(jobs, order);
  std::vector<std::int32_t> places(jobs.size());
  for (std::size_t k = 0; k < places.size(); ++k) places[k] = static_cast<std::int32_t>(k);
  return places;
}

std::vector<BaselineJob> by_place(std::span<const BaselineJob> jobs, std::span<const std::int32_t> places) {
  std::vector<BaselineJob> placed(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) placed[static_cast<std::size_t>(places[k])] = jobs[k];
  return placed;
}

class Simulation {
 public:
  Simulation(std::span<const BaselineJob> jobs, std::int32_t machine_size, QueuePolicy policy,
             QueueOrder order, const JobStarted& started)
      : policy_(policy), by_time_(order_changes_with_time(order)), started_(started),
        free_(machine_size), arrivals_(places_of(jobs, order)), jobs_(by_place(jobs, arrivals_)),
        processors_of_(jobs.size()), start_of_(jobs.size(), -1), queue_(jobs_),
        pass_(order, jobs_, queue_) {
    for (const BaselineJob& job : jobs) {
      if (job.width > machine_size) throw std::invalid_argument("a job is wider than the machine");
    }
    if (policy == QueuePolicy::kConservative) reservation_of_.assign(jobs.size(), kNever);
  }

  void run() {
    std::size_t next_arrival = 0;
    while (next_arrival < arrivals_.size() || !completions_.empty()) {
      std::int64_t now = next_arrival < arrivals_.size() ? job(arrivals_[next_arrival]).submit : INT64_MAX;
      if (!completions_.empty()) now = std::min(now, completions_.top().end);
      while (!completions_.empty() && completions_.top().end == now) {
        complete(completions_.top().job);
        completions_.pop();
      }
      while (next_arrival < arrivals_.size() && job(arrivals_[next_arrival]).submit == now) {
        const std::int32_t place = arrivals_[next_arrival++];
        if (!by_time_ && place <= kept_.last_place) kept_.valid = false;  // it comes before the walk's end
        queue_.join(place);
      }
      schedule(now);
    }
  }

 private:
  const BaselineJob& job(std::int32_t place) const { return jobs_[static_cast<std::size_t>(place)]; }

  void start(std::int32_t place, std::int64_t now) {
    const BaselineJob& details = job(place);
    queue_.leave(place);
    std::vector<std::int32_t>& processors = processors_of_[static_cast<std::size_t>(place)];
    free_.take(details.width, processors);
    start_of_[static_cast<std::size_t>(place)] = now;
    completions_.push(Completion{now + details.run_time, place});
    if (policy_ != QueuePolicy::kFcfs) {
      planned_ends_.insert(PlannedEnd{now + details.estimate, details.id, place});
    }
    started_(details, now, processors);
  }

  void complete(std::int32_t place) {
    // A job that ends before its estimate leaves its processors free
    // earlier than the kept reservations counted on.
    if (job(place).run_time != job(place).estimate) kept_.valid = false;
    std::vector<std::int32_t>& processors = processors_of_[static_cast<std::size_t>(place)];
    free_.give_back(processors);
    processors = std::vector<std::int32_t>();  // its memory back: only running jobs hold some
    if (policy_ != QueuePolicy::kFcfs) {
      const BaselineJob& details = job(place);
      planned_ends_.erase(
          PlannedEnd{start_of_[static_cast<std::size_t>(place)] + details.estimate, details.id, place});
    }
  }

  void schedule(std::int64_t now) {
    // No job can start, under any policy, unless one fits in the free
    // processors.
    if (queue_.smallest_width() > free_.free_count()) return;
    pass_.begin(now);
    if (policy_ == QueuePolicy::kConservative) {
      conservative(now);
      return;
    }
    // The front of the queue starts while it fits.
    const std::int32_t head = start_front(now);
    if (policy_ == QueuePolicy::kEasy && head != kNone) backfill(head, now);
  }

  // Starts the front of the queue while it fits in the free processors, and
  // returns the first job left.
  std::int32_t start_front(std::int64_t now) {
    std::int32_t head = pass_.first();
    while (head != kNone && job(pass_.place(head)).width <= free_.free_count()) {
      start(pass_.place(head), now);
      head = pass_.next(head);
    }
    return head;
  }

  void backfill(std::int32_t head, std::int64_t now) {
    // The head's reservation: the estimated end at which, counting the
    // processors of the running jobs in order of estimated end, the head
    // first fits, and how many processors it leaves over then.
    const std::int64_t head_width = job(pass_.place(head)).width;
    std::int64_t available = free_.free_count();
    std::int64_t shadow = now;
    for (const PlannedEnd& running : planned_ends_) {
      available += job(running.job).width;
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
    for (std::int32_t cursor = pass_.next_startable(head, free_.free_count(), longest_estimate, extra);
         cursor != kNone;
         cursor = pass_.next_startable(cursor, free_.free_count(), longest_estimate, extra)) {
      const BaselineJob& details = job(pass_.place(cursor));
      if (details.estimate > longest_estimate) extra -= details.width;
      start(pass_.place(cursor), now);
    }
  }

  // Conservative backfilling: every waiting job, in queue order, gets the
  // earliest reservation that the running jobs and the reservations before
  // it leave, and starts if that is now. Reservations count only for the
  // jobs that may still start now, those that fit in the free processors:
  // the walk ends after the last of them.
  void conservative(std::int64_t now) {
    std::int32_t cursor = kept_.valid ? resume_kept_walk(now) : kNone;
    if (!kept_.valid) {
      // Until a job has to wait, the profile holds only the running jobs,
      // whose processors only come free as time goes on: a job's
      // reservation is now exactly when it fits in the free processors.
      cursor = start_front(now);
      if (cursor == kNone || !pass_.fits_from(cursor, free_.free_count())) return;
      profile_.reset(now, free_.free_count());
      for (const PlannedEnd& running : planned_ends_) {
        profile_.add_release(running.estimated_end, job(running.job).width);
      }
      kept_.valid = true;
      kept_.last_place = kNone;
      kept_.earliest = kNever;
      kept_.reserved.clear();
    }
    for (; cursor != kNone && pass_.fits_from(cursor, free_.free_count()); cursor = pass_.next(cursor)) {
      const std::int32_t place = pass_.place(cursor);
      const BaselineJob& details = job(place);
      const std::int64_t reservation = profile_.earliest_fit(details.width, details.estimate);
      profile_.reserve(reservation, details.width, details.estimate);
      if (reservation == now) {
        start(place, now);
      } else {
        reservation_of_[static_cast<std::size_t>(place)] = reservation;
        kept_.earliest = std::min(kept_.earliest, reservation);
        if (by_time_) kept_.reserved.push_back(place);
      }
      kept_.last_place = place;
    }
  }

  // The walk of an earlier pass, kept since, still holds when the queue
  // begins with the jobs it reserved, in its order: every job that ended
  // since did so at its estimated end, which the profile counted on (others
  // drop the walk when they end). Its reservations are then those that this
  // pass would give again: nothing in its profile changes between two
  // passes, so none of them lies before now, and from now on the profile is
  // the same. The jobs reserved for now start, and the walk goes on after
  // the last job it reached. Under an order fixed in advance the queue
  // begins with those jobs unless one arrived before the last of them
  // (which drops the walk as it arrives); under one that changes with time
  // the jobs are compared. Returns the cursor to go on from, or drops the
  // walk.
  std::int32_t resume_kept_walk(std::int64_t now) {
    std::int32_t cursor = kNone;
    if (by_time_) {
      for (const std::int32_t place : kept_.reserved) {
        cursor = pass_.next(cursor);
        if (cursor == kNone || pass_.place(cursor) != place) {
          kept_.valid = false;
          return kNone;
        }
      }
    }
    profile_.advance(now);
    if (kept_.earliest == now) {
      kept_.earliest = kNever;
      const auto started_now = [&](std::int32_t place) {
        const std::int64_t reservation = reservation_of_[static_cast<std::size_t>(place)];
        if (reservation == now) {
          start(place, now);
          return true;
        }
        kept_.earliest = std::min(kept_.earliest, reservation);
        return false;
      };
      if (by_time_) {
        std::size_t kept = 0;
        for (const std::int32_t place : kept_.reserved) {
          if (!started_now(place)) kept_.reserved[kept++] = place;
        }
        kept_.reserved.resize(kept);
      } else {
        for (std::int32_t place = queue_.head(); place != kNone && place <= kept_.last_place;
             place = queue_.next_waiting(place + 1)) {
          started_now(place);
        }
      }
    }
    return by_time_ ? pass_.next(cursor) : queue_.next_waiting(kept_.last_place + 1);
  }

  // The conservative walk kept from pass to pass: its profile is profile_,
  // its reservations reservation_of_.
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  struct KeptWalk {
    bool valid = false;
    std::int32_t last_place = kNone;  // the last job it reached
    std::int64_t earliest = kNever;   // the earliest reservation of a job it reached that waits
    std::vector<std::int32_t> reserved;  // under an order that changes with time: the jobs it reserved that wait, in its order
  };

  QueuePolicy policy_;
  bool by_time_;  // the queue's order changes with time
  const JobStarted& started_;
  FreeProcessors free_;
  std::vector<std::int32_t> arrivals_;  // the places of the jobs, in order of arrival
  std::vector<BaselineJob> jobs_;       // by place
  std::vector<std::vector<std::int32_t>> processors_of_;  // of the running jobs, by place
  std::vector<std::int64_t> start_of_;                     // by place, -1 before it starts
  std::priority_queue<Completion, std::vector<Completion>, std::greater<>> completions_;
  std::set<PlannedEnd> planned_ends_;  // the running jobs, under kEasy and kConservative
  WaitingQueue queue_;
  PassOrder pass_;
  FreeProfile profile_;  // of a conservative pass
  KeptWalk kept_;
  std::vector<std::int64_t> reservation_of_;  // by place, under kConservative
};

}  // namespace

void simulate_baseline(std::span<const BaselineJob> jobs, std::int32_t machine_size,
                       QueuePolicy policy, QueueOrder order, const JobStarted& started) {
  Simulation(jobs, machine_size, policy, order, started).run();
}

}  // namespace tessivo
