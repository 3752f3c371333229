#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tessivo::tools {

// The processors of a machine with the time from which each is free, for list
// scheduling: take() hands out the processors that become free earliest,
// give_back() returns them with the finish time of the task placed on them.
//
// Processors freed together (by one task) stay together as one group, so the
// heap holds one entry per group rather than per processor: a task costs a
// heap operation per group it draws from plus a copy per processor, which
// keeps schedules with hundreds of millions of assignments cheap.
class ProcessorPool {
 public:
  static constexpr std::int64_t kAlwaysFree = std::numeric_limits<std::int64_t>::min();

  // Processors 0 .. count-1, all free from the start.
  explicit ProcessorPool(std::int32_t count);

  std::int32_t count() const { return count_; }

  // Replaces `out` with the `k` processors (0 <= k <= count()) that become
  // free earliest, in increasing order, and removes them from the pool.
  // Returns the time from which all of them are free (kAlwaysFree for k == 0
  // or processors never used).
  std::int64_t take(std::int32_t k, std::vector<std::int32_t>& out);

  // Returns processors taken before, free again from `free_time` on.
  void give_back(std::span<const std::int32_t> processors, std::int64_t free_time);

 private:
  struct Group {
    std::int64_t free_time;
    std::uint64_t sequence;  // ties in free time go to the group freed first
    std::size_t begin;       // processors[begin..] are still in the pool
    std::vector<std::int32_t> processors;  // increasing
  };
  // std::*_heap keep the largest in front; this order puts the earliest there.
  // A function object rather than a function, so that the heap code inlines it.
  struct Later {
    bool operator()(const Group& a, const Group& b) const {
      return a.free_time != b.free_time ? a.free_time > b.free_time : a.sequence > b.sequence;
    }
  };
  void sort_processors(std::vector<std::int32_t>& processors);

  std::int32_t count_;
  std::uint64_t next_sequence_ = 0;
  std::vector<Group> heap_;
  std::vector<std::uint64_t> bits_;  // scratch for sorting long lists by bitmap
};

}  // namespace tessivo::tools
