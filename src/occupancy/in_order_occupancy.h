#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "occupancy/conflict.h"
#include "occupancy/interval_table.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The occupancy of processors whose intervals were all entered in time
// order: each one began at or after the beginning of the latest one on its
// processor. Then an interval can only conflict with that latest one, so a
// processor needs nothing but its latest interval: 4 bytes a processor in one
// dense table, which stays in the cache, where a tree per processor touches a
// cache line of its own for every assignment. The ranges entered are kept in
// entry order, a few bytes a range, so that a TreeOccupancy can be built from
// them (replay) once an interval comes out of time order.
class InOrderOccupancy {
 public:
  using Ref = IntervalTable::Ref;

  // Enters the interval `ref` of `intervals` (of task `task`, from `start`)
  // on processors first to last (not negative) in turn, while each is free
  // and in time order: returns how many were entered. When not all were, the
  // next one holds the conflicting interval, whose owner is in `conflict`,
  // or `out_of_order` is set: the interval begins before the latest one
  // there, which this occupancy cannot answer. `conflict` is kNoConflict
  // otherwise.
  std::int64_t append_range(const IntervalTable& intervals, Ref ref, std::int32_t first,
                            std::int32_t last, std::int32_t start, Conflict& conflict,
                            bool& out_of_order);

  // The answer that append_range would give on one processor, entering
  // nothing; `out_of_order` as there.
  Conflict probe(const IntervalTable& intervals, std::int32_t processor, std::int32_t start,
                 bool& out_of_order) {
    const Ref latest = latest_[processor];
    out_of_order = start < intervals.begin(latest);
    return !out_of_order && start < intervals.end(latest) ? intervals.owner(latest) : kNoConflict;
  }

  // Whether an interval from `start` on any of processors first to last
  // (not negative) would come out of time order: it begins before the
  // latest interval there.
  bool out_of_order(const IntervalTable& intervals, std::int32_t first, std::int32_t last,
                    std::int32_t start) {
    const std::int32_t* const begins = intervals.begins();
    bool before = false;
    latest_.walk(first, last, [&](Ref* latest, std::int64_t here) {
      for (std::int64_t k = 0; k < here; ++k) {
        if (start < begins[latest[k]]) {
          before = true;
          return k;
        }
      }
      return here;
    });
    return before;
  }

  // Whether the ranges kept take more memory than the trees would: the
  // ranges are short (under 3 processors on average) and many (kCheckEvery
  // of them at least), so the trees are the smaller record.
  bool ranges_outgrow_trees() const { return outgrown_; }

  // Calls `enter(ref, first, last)` for every range entered, in entry order,
  // and lets go of each part of the record once replayed, so that the trees
  // built from it grow as it shrinks.
  template <class Enter>
  void replay(Enter enter) {
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
      const std::size_t count = k + 1 == chunks_.size() ? in_last_ : kChunk;
      for (std::size_t at = 0; at < count; ++at) {
        const Entered& range = chunks_[k][at];
        enter(range.ref, range.first, range.last);
      }
      chunks_[k].reset();
    }
  }

 private:
  // Processors first to last took `ref`.
  struct Entered {
    Ref ref;
    std::int32_t first;
    std::int32_t last;
  };
  static constexpr std::size_t kChunk = std::size_t{1} << 16;  // ranges a chunk, 768 KiB
  static constexpr std::size_t kCheckEvery = std::size_t{1} << 20;

  // Keeps the range of `count` processors from `first` (none when 0).
  void keep(Ref ref, std::int32_t first, std::int64_t count);

  ProcessorTable<Ref> latest_;  // IntervalTable::kBeforeAll where nothing was entered
  // The ranges entered, in chunks; in_last_ of the last one are used.
  std::vector<std::unique_ptr<Entered[]>> chunks_;
  std::size_t in_last_ = kChunk;
  std::int64_t ranges_ = 0;
  std::int64_t assignments_ = 0;  // processors entered, over all ranges
  bool outgrown_ = false;
};

}  // namespace tessivo
