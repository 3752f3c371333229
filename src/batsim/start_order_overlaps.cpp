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
  // Each group's latest finish and the job that holds it, side by side: an
  // entry touches one cache line.
  struct Latest {
    std::int64_t finish = std::numeric_limits<std::int64_t>::min();
    std::uint32_t holder = 0;
  };
  std::vector<Latest> latest(groups);

  // The groups a range covers: from the one its first processor opens to
  // the one after its last.
  const auto group_of = [&](std::int64_t processor) {
    return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), processor) - cuts.begin());
  };
  struct Span {
    std::size_t from;
    std::size_t to;
  };
  const auto span_of = [&](const ProcessorRange& range) {
    return Span{group_of(range.first), std::min(group_of(std::int64_t{range.last} + 1), groups)};
  };
  const auto enter = [&](std::uint32_t k) {
    const BusyInterval& job = jobs[k];
    for (const ProcessorRange& range : ranges_of(job)) {
      const Span span = span_of(range);
      for (std::size_t g = span.from; g < span.to; ++g) {
        if (job.finish > latest[g].finish) latest[g] = {job.finish, k};
      }
    }
  };
  std::vector<StartOrderOverlap> overlaps;
  // Until the first overlap, each job is tested and entered in one walk of
  // its groups: a job's ranges are disjoint, so each group is tested before
  // the job itself enters it. At the first overlap, the groups the job
  // entered before it are put back by entering anew every job before it,
  // and from there on each job is tested whole before it is entered.
  std::size_t position = 0;
  for (; position < order.size(); ++position) {
    const std::uint32_t k = order[position];
    const BusyInterval& job = jobs[k];
    const std::int64_t free_from = job.start + tolerance;  // a finish after this overlaps
    bool met = false;
    for (const ProcessorRange& range : ranges_of(job)) {
      const Span span = span_of(range);
      for (std::size_t g = span.from; g < span.to; ++g) {
        if (latest[g].finish > free_from) {
          overlaps.push_back({k, latest[g].holder, static_cast<std::int32_t>(cuts[g])});
          met = true;
          break;
        }
        if (job.finish > latest[g].finish) latest[g] = {job.finish, k};
      }
      if (met) break;
    }
    if (!met) continue;
    std::fill(latest.begin(), latest.end(), Latest{});
    for (std::size_t before = 0; before < position; ++before) enter(order[before]);
    ++position;
    break;
  }
  std::vector<Span> spans;  // the current job's, one per range
  for (; position < order.size(); ++position) {
    const std::uint32_t k = order[position];
    const BusyInterval& job = jobs[k];
    const std::int64_t free_from = job.start + tolerance;
    spans.clear();
    bool met = false;
    for (const ProcessorRange& range : ranges_of(job)) {
      const Span span = span_of(range);
      for (std::size_t g = span.from; g < span.to; ++g) {
        if (latest[g].finish > free_from) {
          overlaps.push_back({k, latest[g].holder, static_cast<std::int32_t>(cuts[g])});
          met = true;
          break;
        }
      }
      if (met) break;
      spans.push_back(span);
    }
    if (met) continue;
    for (const Span& span : spans) {
      for (std::size_t g = span.from; g < span.to; ++g) {
        if (job.finish > latest[g].finish) latest[g] = {job.finish, k};
      }
    }
  }
  return overlaps;
}

}  // namespace tessivo
