#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "memory/large_tables.h"
#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The intervals that the lines of a schedule enter, line by line: what a
// check of lines that do not come in time order works from. Each entry is
// one line's interval [start, finish) of task `task`, on ranges of
// processors in the line's order. Lines numbered 0 stand for lines entered
// before any other, none of which overlaps another.
class EnteredIntervals {
 public:
  // Intervals and ranges are numbered in 32 bits.
  static constexpr std::size_t kMost = std::size_t{1} << 32;

  // Room for `intervals` intervals, of which only those entered take memory.
  void reserve(std::size_t intervals) { intervals_.reserve(intervals); }

  struct Range {
    std::int32_t first;
    std::int32_t last;
  };
  struct Interval {
    std::int64_t line;
    std::int32_t start;
    std::int32_t finish;
    std::int32_t task;
    std::uint32_t ranges_begin;  // its first range; they end where the next interval's begin
  };

  // Starts the interval of line `line`; its ranges follow. An interval
  // started before and not ended is dropped.
  void open(std::int64_t line, std::int32_t task, std::int32_t start, std::int32_t finish) {
    drop_open();
    push(line, task, start, finish);
    open_ = true;
  }
  // Adds processors first to last (first <= last) to the open interval, or
  // to the last one ended when none is open (the ranges of lines numbered 0
  // come one at a time).
  void add(std::int32_t first, std::int32_t last) {
    if (ranges_.size() > intervals_.back().ranges_begin && std::int64_t{ranges_.back().last} + 1 == first) {
      ranges_.back().last = last;
    } else {
      if (ranges_.size() == kMost) throw std::bad_alloc();
      ranges_.push_back({first, last});
    }
  }
  // The open interval is kept (its line passed), or dropped (it failed).
  void close() { open_ = false; }
  void drop_open() {
    if (!open_) return;
    ranges_.resize(intervals_.back().ranges_begin);
    intervals_.pop_back();
    open_ = false;
  }
  // A line numbered 0's interval: `add` its ranges next.
  void add_before(std::int32_t task, std::int32_t start, std::int32_t finish) {
    drop_open();
    push(0, task, start, finish);
  }

  std::span<const Interval> intervals() const { return {intervals_.data(), intervals_.size()}; }
  std::span<const Range> ranges_of(const Interval& interval) const {
    const std::size_t k = static_cast<std::size_t>(&interval - intervals_.data());
    const std::size_t end = k + 1 < intervals_.size() ? intervals_[k + 1].ranges_begin : ranges_.size();
    return {ranges_.data() + interval.ranges_begin, end - interval.ranges_begin};
  }

 private:
  void push(std::int64_t line, std::int32_t task, std::int32_t start, std::int32_t finish) {
    if (intervals_.size() == kMost) throw std::bad_alloc();
    reserve_once_large(ranges_);
    intervals_.push_back({line, start, finish, task, static_cast<std::uint32_t>(ranges_.size())});
  }

  std::vector<Interval> intervals_;
  LargeVector<Range> ranges_;
  bool open_ = false;
};

// The first line, in line order, whose interval overlaps on a processor the
// interval of an earlier line (or its own, on a processor it names twice):
// the line where a check in line order meets its first overlap, when every
// line before it passed. Nothing when no two intervals overlap. The
// intervals are taken in order of start, each processor holding one of
// those it met: the one of the earliest line among those still running.
// With `threads`, the two halves of the machine are taken on two threads
// when one starts (`threads_unavailable`: as if none could, a test switch).
std::optional<std::int64_t> first_overlapping_line(const EnteredIntervals& entered, bool threads = true,
                                                   bool threads_unavailable = false);

// Enters, into `into`, what decides an occupancy's answers for the interval
// [start, finish) on the processors `ranges`, of the intervals of lines
// before `line` (which overlap nowhere): on each of those processors, every
// interval that overlaps it or ends exactly at `start`, and one interval that
// ends before `start`, when there is one. The list walk then meets, for
// that interval, what it meets in a list of them all (list_occupancy.h),
// so `into` answers as an occupancy of all of them would. `Occupancy` is
// any with insert(task, processor, start, finish).
template <class Occupancy, class Ranges>
void enter_deciding(const EnteredIntervals& entered, std::int64_t line, std::int32_t start,
                    std::int32_t finish, const Ranges& ranges, Occupancy& into) {
  // 1: a processor of the interval; 2: one that has its interval ending
  // before `start` already.
  ProcessorTable<std::uint8_t> state;
  for (const auto& range : ranges) {
    for (std::int64_t p = std::max<std::int32_t>(range.first, 0); p <= range.last; ++p) {
      state[static_cast<std::int32_t>(p)] = 1;
    }
  }
  for (const EnteredIntervals::Interval& other : entered.intervals()) {
    if (other.line >= line || other.start >= finish) continue;  // those never decide
    const bool deciding = other.finish >= start;
    for (const EnteredIntervals::Range& range : entered.ranges_of(other)) {
      for (std::int64_t p = range.first; p <= range.last; ++p) {
        const auto processor = static_cast<std::int32_t>(p);
        std::uint8_t& mark = state[processor];
        if (mark == 0 || (!deciding && mark == 2)) continue;
        into.insert(other.task, processor, other.start, other.finish);
        if (!deciding) mark = 2;
      }
    }
  }
}

// Enters the intervals of lines before `line` into `into`, in order of
// start, so that each comes in time order on its processors (an occupancy
// that takes them so stays in its dense table). `Occupancy` is any with
// insert_range(task, first, last, start, finish, conflict).
template <class Occupancy>
void enter_in_start_order(const EnteredIntervals& entered, std::int64_t line, Occupancy& into) {
  const std::span<const EnteredIntervals::Interval> intervals = entered.intervals();
  std::vector<std::uint32_t> order;
  for (std::uint32_t k = 0; k < intervals.size(); ++k) {
    if (intervals[k].line < line) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return intervals[a].start < intervals[b].start; });
  for (const std::uint32_t k : order) {
    const EnteredIntervals::Interval& interval = intervals[k];
    for (const EnteredIntervals::Range& range : entered.ranges_of(interval)) {
      Conflict conflict = kNoConflict;
      into.insert_range(interval.task, range.first, range.last, interval.start, interval.finish, conflict);
    }
  }
}

}  // namespace tessivo
