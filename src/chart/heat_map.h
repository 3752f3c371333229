#pragma once

#include <cstdint>
#include <vector>

#include "io/exact_time.h"

namespace tessivo {

// Busy fraction over processor groups and time buckets: the chart of a
// schedule too large to draw task by task. Times count from `origin`; the
// buckets widen (by doubling, merging neighbours) as later times come, so
// that memory stays fixed whatever the schedule's span.
class HeatMap {
 public:
  static constexpr std::int32_t kMaxGroups = 2000;
  static constexpr std::int32_t kBuckets = 1000;

  // Processors first to last; times (ExactTime) from `origin`, buckets of
  // `width` at first (at least 1).
  HeatMap(std::int32_t first, std::int32_t last, ExactTime origin, ExactTime width);

  // Adds the busy rectangle of processors p1 to p2 over [t0, t1), t0 >= origin.
  void add(std::int32_t p1, std::int32_t p2, ExactTime t0, ExactTime t1);

  std::int32_t groups() const { return groups_; }
  std::int64_t group_size() const { return group_size_; }
  std::int32_t first_processor() const { return first_; }
  std::int32_t last_processor() const { return last_; }
  ExactTime origin() const { return origin_; }
  ExactTime width() const { return width_; }
  // Buckets up to the last one holding a busy moment.
  std::int32_t buckets_used() const { return used_; }
  // Busy fraction of a cell, 0 to 1.
  double fraction(std::int32_t group, std::int32_t bucket) const;

 private:
  void widen_to(ExactTime time);

  std::int32_t first_;
  std::int32_t last_;
  ExactTime origin_;
  ExactTime width_;
  std::int32_t groups_;
  std::int64_t group_size_;
  std::int32_t used_ = 0;
  std::vector<double> busy_;  // processor-seconds, group-major
};

}  // namespace tessivo
