#include "batsim/start_order_overlaps.h"

#include <algorithm>
#include <limits>

namespace tessivo {

std::vector<StartOrderOverlap> start_order_overlaps(std::span<const BusyInterval> jobs,
                                                    std::span<const std::uint32_t> order,
                                                    std::span<const ProcessorRange> ranges,
                                                    std::int64_t tolerance) {
  const auto ranges_of = [&](const BusyInterval& job) {
    return ranges.subspan(job.first_range, job.range_count);
  };
  // The groups: every processor from cuts[g] to cuts[g + 1] - 1 is in all
  // of a range or in none of it.
  std::vector<std::int64_t> cuts;
  for (const std::uint32_t k : order) {
    for (const ProcessorRange& range : ranges_of(jobs[k])) {
      cuts.push_back(range.first);
      cuts.push_back(std::int64_t{range.last} + 1);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const std::size_t groups = cuts.empty() ? 0 : cuts.size() - 1;
  std::vector<std::int64_t> latest(groups, std::numeric_limits<std::int64_t>::min());
  std::vector<std::uint32_t> holder(groups, 0);

  const auto group_of = [&](std::int32_t processor) {
    return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), processor) - cuts.begin());
  };
  std::vector<StartOrderOverlap> overlaps;
  for (const std::uint32_t k : order) {
    const BusyInterval& job = jobs[k];
    const std::int64_t free_from = job.start + tolerance;  // a finish after this overlaps
    bool met = false;
    for (const ProcessorRange& range : ranges_of(job)) {
      for (std::size_t g = group_of(range.first); g < groups && cuts[g] <= range.last; ++g) {
        if (latest[g] > free_from) {
          overlaps.push_back({k, holder[g], static_cast<std::int32_t>(cuts[g])});
          met = true;
          break;
        }
      }
      if (met) break;
    }
    if (met) continue;
    for (const ProcessorRange& range : ranges_of(job)) {
      for (std::size_t g = group_of(range.first); g < groups && cuts[g] <= range.last; ++g) {
        if (job.finish > latest[g]) {
          latest[g] = job.finish;
          holder[g] = k;
        }
      }
    }
  }
  return overlaps;
}

}  // namespace tessivo
