/*
 * Accumulates busy processor-seconds in a fixed grid of processor groups by time buckets. The
 * constructor sizes the groups, add spreads a rectangle over the cells it touches after widen_to
 * has made room for its end, and fraction divides a cell by its capacity.
 */
#include "chart/heat_map.h"

#include <algorithm>

namespace tessivo {


HeatMap::HeatMap(std::int32_t first, std::int32_t last, ExactTime origin, ExactTime width)
    : first_(first), last_(last), origin_(origin), width_(std::max<std::int64_t>(width, 1)) {
  const std::int64_t processors = std::int64_t{last} - first + 1;
  groups_ = static_cast<std::int32_t>(std::min<std::int64_t>(processors, kMaxGroups));
  // Both divisions round up: 5000 processors give groups of 3, so 1667 groups are used and the
  // last holds 2. The range must hold at least one processor, since groups_ divides here.
  group_size_ = (processors + groups_ - 1) / groups_;
  groups_ = static_cast<std::int32_t>((processors + group_size_ - 1) / group_size_);
  busy_.assign(static_cast<std::size_t>(groups_) * kBuckets, 0.0);
}

void HeatMap::widen_to(ExactTime time) {
  while (time > origin_ + width_ * kBuckets) {
    // Two neighbouring buckets become one of twice the width.
    for (std::int32_t g = 0; g < groups_; ++g) {
      double* row = busy_.data() + static_cast<std::size_t>(g) * kBuckets;
      // Merging in place works because bucket b is written only after 2b and 2b + 1 are read.
      for (std::int32_t b = 0; b < kBuckets / 2; ++b) row[b] = row[2 * b] + row[2 * b + 1];
      std::fill(row + kBuckets / 2, row + kBuckets, 0.0);
    }
    used_ = (used_ + 1) / 2;
    width_ *= 2;
  }
}

void HeatMap::add(std::int32_t p1, std::int32_t p2, ExactTime t0, ExactTime t1) {
  if (t1 <= t0) return;
  widen_to(t1);
  const std::int64_t g0 = (std::int64_t{p1} - first_) / group_size_;
  const std::int64_t g1 = (std::int64_t{p2} - first_) / group_size_;
  const std::int64_t b0 = (t0 - origin_) / width_;
  // The finish is exclusive: with buckets of 2 s from 0, the interval from 3 s to 5 s fills
  // buckets 1 and 2 with 1 s each.
  const std::int64_t b1 = (t1 - 1 - origin_) / width_;
  used_ = std::max(used_, static_cast<std::int32_t>(b1 + 1));
  for (std::int64_t g = g0; g <= g1; ++g) {
    // Counts only the processors shared with the group: in groups of 3 from 0, processors 2 to 7
    // give 1, 3 and 2.
    const std::int64_t group_first = first_ + g * group_size_;
    const std::int64_t processors = std::min<std::int64_t>(p2, group_first + group_size_ - 1) -
                                    std::max<std::int64_t>(p1, group_first) + 1;
    double* row = busy_.data() + static_cast<std::size_t>(g) * kBuckets;
    for (std::int64_t b = b0; b <= b1; ++b) {
      const ExactTime bucket_start = origin_ + b * width_;
      const ExactTime busy = std::min(t1, bucket_start + width_) - std::max(t0, bucket_start);
      row[b] += static_cast<double>(processors) * to_seconds(busy);
    }
  }
}

double HeatMap::fraction(std::int32_t group, std::int32_t bucket) const {
  const std::int64_t group_first = first_ + std::int64_t{group} * group_size_;
  // The last group may be short, so its capacity counts the processors it really has.
  const std::int64_t processors = std::min<std::int64_t>(last_, group_first + group_size_ - 1) -
                                  group_first + 1;
  const double capacity = static_cast<double>(processors) * to_seconds(width_);
  return std::min(1.0, busy_[static_cast<std::size_t>(group) * kBuckets + bucket] / capacity);
}

}  // namespace tessivo
