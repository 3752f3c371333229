#pragma once

#include <cstdint>

#include "memory/large_tables.h"

namespace tessivo {

// The busy intervals entered into an occupancy, each stored once and shared by
// every processor that holds it: an interval is the reference of its row, 4
// bytes. Consecutive insertions of one task's interval on several processors
// share one row. One column per field, so that searches by beginning touch
// only the beginnings.
//
// Row 0 is [INT32_MIN, INT32_MIN), before every interval: a processor with
// nothing entered yet can name it as its latest interval, and any interval
// then comes after it, without a test of its own.
class IntervalTable {
 public:
  using Ref = std::uint32_t;
  static constexpr Ref kNone = UINT32_MAX;  // no row
  static constexpr Ref kBeforeAll = 0;

  IntervalTable() { add(INT32_MIN, INT32_MIN, INT32_MIN); }

  // The row of [start, finish) of `task`: the latest row again when it holds
  // that same interval, else a new one.
  Ref make(std::int32_t task, std::int32_t start, std::int32_t finish) {
    if (latest_ != kNone && latest_start_ == start && latest_finish_ == finish &&
        latest_task_ == task) {
      return latest_;
    }
    return make_new(task, start, finish);
  }

  std::int32_t begin(Ref ref) const { return begins_[ref]; }
  std::int32_t end(Ref ref) const { return ends_[ref]; }
  std::int32_t owner(Ref ref) const { return owners_[ref]; }
  // The columns, valid until the next row is made.
  const std::int32_t* begins() const { return begins_.data(); }
  const std::int32_t* ends() const { return ends_.data(); }

 private:
  [[gnu::noinline]] Ref make_new(std::int32_t task, std::int32_t start, std::int32_t finish) {
    latest_ = add(start, finish, task);
    latest_start_ = start;
    latest_finish_ = finish;
    latest_task_ = task;
    return latest_;
  }
  Ref add(std::int32_t start, std::int32_t finish, std::int32_t task) {
    reserve_once_large(begins_);
    reserve_once_large(ends_);
    reserve_once_large(owners_);
    begins_.push_back(start);
    ends_.push_back(finish);
    owners_.push_back(task);
    return static_cast<Ref>(begins_.size() - 1);
  }

  LargeVector<std::int32_t> begins_;
  LargeVector<std::int32_t> ends_;
  LargeVector<std::int32_t> owners_;
  Ref latest_ = kNone;  // the row made last, and what it holds
  std::int32_t latest_start_ = 0;
  std::int32_t latest_finish_ = 0;
  std::int32_t latest_task_ = 0;
};

}  // namespace tessivo
