#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "baseline/baseline_jobs.h"
#include "baseline/queue_order.h"
#include "baseline/waiting_queue.h"

namespace tessivo {

// The waiting queue as one scheduling pass walks it, front to back, through
// cursors. Under an order fixed in advance the jobs' places are that order,
// a cursor is a place, and the walk goes through the WaitingQueue's tree,
// which passes over ranges of jobs that cannot start. Under an order that
// changes with time the pass orders the waiting jobs afresh: a cursor is a
// rank in the pass, and the jobs are taken from a heap as the walk reaches
// them, so a pass that stops early sorts little.
class PassOrder {
 public:
  static constexpr std::int32_t kNone = WaitingQueue::kNone;

  // `jobs` by place; `queue` holds the waiting ones.
  PassOrder(QueueOrder order, std::span<const BaselineJob> jobs, const WaitingQueue& queue);

  // Starts a pass at `now`, over the jobs waiting then.
  void begin(std::int64_t now);

  std::int32_t first();
  std::int32_t next(std::int32_t cursor);
  // The place of the job at `cursor`.
  std::int32_t place(std::int32_t cursor) const {
    return by_time_ ? walked_[static_cast<std::size_t>(cursor)].place : cursor;
  }

  // The first job after `cursor` that fits in `free` processors and either
  // has an estimate of at most `longest_estimate` or a width of at most
  // `extra`; kNone when there is none. The limits may only tighten during a
  // pass: a job that does not meet them is not looked at again.
  std::int32_t next_startable(std::int32_t cursor, std::int64_t free,
                              std::int64_t longest_estimate, std::int64_t extra);

  // Whether a job at or after `cursor` fits in `free` processors. `free`
  // may only decrease during a pass, and `cursor` only advance.
  bool fits_from(std::int32_t cursor, std::int64_t free);

 private:
  struct Entry {
    QueueKey key;
    std::int32_t place;
    // For the heap: the greater key comes out last.
    bool operator>(const Entry& other) const { return other.key < key; }
  };

  const BaselineJob& job(std::int32_t place) const { return jobs_[static_cast<std::size_t>(place)]; }
  // Takes the rest of the heap, in order.
  void walk_all();

  QueueOrder order_;
  bool by_time_;
  std::span<const BaselineJob> jobs_;
  const WaitingQueue& queue_;
  // Under an order fixed in advance: the next job that fits, as fits_from()
  // last found it (kNone: none did), or kUnknown.
  static constexpr std::int32_t kUnknown = -2;
  std::int32_t fitting_ = kUnknown;
  // Under an order that changes with time: the jobs walked, in order, then
  // the others in a heap.
  std::vector<Entry> walked_;
  std::vector<Entry> heap_;
  bool heap_narrowed_ = false;              // next_startable() left only jobs that may start
  std::vector<std::int32_t> narrowest_from_;  // after walk_all(): the smallest width from each rank on
};

}  // namespace tessivo
