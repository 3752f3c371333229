#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "schedule/schedule_line.h"

namespace tessivo {

// A job's busy interval [start, finish) on its processors, which are the
// ranges [first_range, first_range + range_count) of a shared list, in the
// order its row lists them.
struct BusyInterval {
  std::int64_t start;
  std::int64_t finish;  // after start
  std::uint32_t first_range;
  std::uint32_t range_count;
};

// A job whose interval overlaps one entered before it, on `processor`: the
// first of its processors, in its own order, where it does.
struct StartOrderOverlap {
  std::uint32_t job;  // index into the intervals
  std::uint32_t met;  // the job it met
  std::int32_t processor;

  bool operator==(const StartOrderOverlap&) const = default;
};

// The overlaps among `jobs`, taken in the order `order` gives (by start,
// which makes the test exact): each job is tested against the jobs entered
// before it, and entered only when it overlaps none. Intervals are
// half-open, so jobs that touch do not overlap; a job may start up to
// `tolerance` before the finish of the one before it on a processor.
//
// Taken in increasing order of start, a job overlaps an earlier one on a
// processor exactly when the latest finish there lies after its start: so
// each processor needs only that finish and the job that holds it. The
// processors are grouped into the runs that every job's ranges take whole
// (cut at every range's ends), so memory follows the ranges given, not
// the processor numbers. A job's ranges must not overlap one another (a row
// that names a processor twice fails before).
std::vector<StartOrderOverlap> start_order_overlaps(std::span<const BusyInterval> jobs,
                                                    std::span<const std::uint32_t> order,
                                                    std::span<const ProcessorRange> ranges,
                                                    std::int64_t tolerance);

}  // namespace tessivo
