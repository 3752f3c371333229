#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "baseline/baseline_jobs.h"

namespace tessivo {

// The jobs waiting to start, in queue order. The jobs come sorted in queue
// order, so the queue is the set of the indices of the waiting jobs, kept as
// a tree of the smallest width and the smallest estimate over each range of
// indices: the backfill walk goes from one job that may start to the next,
// passing over whole ranges of jobs that cannot, however long the queue. A
// bit per index, and a bit per word of those, walk the waiting jobs one by
// one.
class WaitingQueue {
 public:
  static constexpr std::int32_t kNone = -1;

  explicit WaitingQueue(std::span<const BaselineJob> jobs);

  // The job at `index` joins the queue, or leaves it.
  void join(std::int32_t index);
  void leave(std::int32_t index);

  // The first waiting job, or kNone.
  std::int32_t head() const { return next_waiting(0); }
  // The first waiting job at or after `from`, or kNone.
  std::int32_t next_waiting(std::int32_t from) const;
  // The smallest width of a waiting job; above any machine's processor count
  // when none waits.
  std::int64_t smallest_width() const { return smallest_[1].width; }

  // The first waiting job at or after `from` that fits in `free` processors
  // and either has an estimate of at most `longest_estimate` or a width of
  // at most `extra`; kNone when there is none.
  std::int32_t next_startable(std::int32_t from, std::int64_t free, std::int64_t longest_estimate,
                              std::int64_t extra) const;

 private:
  // The widest a job can be (a machine's processor count is a 32-bit
  // number), and the width of a job that is not waiting, wider than that,
  // so that no limit admits it.
  static constexpr std::int64_t kWidest = std::numeric_limits<std::int32_t>::max();
  static constexpr std::uint32_t kNotWaiting = std::numeric_limits<std::uint32_t>::max();
  // The estimate of a job that is not waiting: none is longer, so a range of
  // such jobs never passes the estimate test.
  static constexpr std::int32_t kLongest = std::numeric_limits<std::int32_t>::max();

  struct Smallest {
    std::uint32_t width;
    std::int32_t estimate;
  };
  struct Limits {
    std::size_t from;
    std::int64_t free;
    std::int64_t longest_estimate;
    std::int64_t extra;
    // Whether a job (or a range, by its smallest width and estimate, which
    // then only may hold one) qualifies.
    bool admit(const Smallest& smallest) const {
      const std::int64_t width = smallest.width;
      return width <= free && (smallest.estimate <= longest_estimate || width <= extra);
    }
  };

  std::int32_t find(std::size_t node, std::size_t low, std::size_t high, const Limits& limits) const;
  void set(std::int32_t index, Smallest leaf);

  std::span<const BaselineJob> jobs_;
  std::size_t leaves_ = 1;         // a power of two, at least the job count
  std::vector<Smallest> smallest_;  // heap order: node k has children 2k and 2k+1; leaves from leaves_
  std::vector<std::uint64_t> waiting_bits_;  // bit i % 64 of word i / 64: job i waits
  std::vector<std::uint64_t> word_bits_;     // bit w % 64 of word w / 64: waiting_bits_[w] is not 0
};

}  // namespace tessivo
