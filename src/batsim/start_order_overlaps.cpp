#include "batsim/start_order_overlaps.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <type_traits>

namespace tessivo {

namespace {

// Sorts `values` and keeps each once: through a bitmap of the span they cover
// when it is small beside them (a large schedule's range ends are dense),
// else by sorting.
void sort_each_once(std::vector<std::int64_t>& values) {
  if (values.empty()) return;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const std::int64_t first = *low;
  const auto span = static_cast<std::uint64_t>(*high - first) + 1;
  if (span / 64 > values.size()) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return;
  }
  std::vector<std::uint64_t> marked(span / 64 + 1, 0);
  for (const std::int64_t value : values) {
    const auto bit = static_cast<std::uint64_t>(value - first);
    marked[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  values.clear();
  for (std::size_t word = 0; word < marked.size(); ++word) {
    for (std::uint64_t bits = marked[word]; bits != 0; bits &= bits - 1) {
      const auto bit = word * 64 + static_cast<std::uint64_t>(std::countr_zero(bits));
      values.push_back(first + static_cast<std::int64_t>(bit));
    }
  }
}

}  // namespace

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
  sort_each_once(cuts);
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
  // Job k enters the groups of `span` where it finishes after their latest.
  const auto enter_span = [&](const Span& span, std::uint32_t k) {
    const std::int64_t finish = jobs[k].finish;
    for (std::size_t g = span.from; g < span.to; ++g) {
      if (finish > latest[g].finish) latest[g] = {finish, k};
    }
  };
  std::vector<StartOrderOverlap> overlaps;
  std::vector<Span> spans;  // the groups of the job tested, one span per range
  // Tests job k against the jobs entered, group by group in its own order,
  // and records its first overlap. With `enter_as_tested`, the job enters
  // each group once tested (a job's ranges are disjoint, so no group is
  // tested after the job entered it); without, the spans are kept for
  // entering later.
  const auto test = [&](std::uint32_t k, auto enter_as_tested) {
    const BusyInterval& job = jobs[k];
    const std::int64_t free_from = job.start + tolerance;  // a finish after this overlaps
    spans.clear();
    for (const ProcessorRange& range : ranges_of(job)) {
      const Span span = span_of(range);
      for (std::size_t g = span.from; g < span.to; ++g) {
        if (latest[g].finish > free_from) {
          overlaps.push_back({k, latest[g].holder, static_cast<std::int32_t>(cuts[g])});
          return true;
        }
        if constexpr (decltype(enter_as_tested)::value) {
          if (job.finish > latest[g].finish) latest[g] = {job.finish, k};
        }
      }
      if constexpr (!decltype(enter_as_tested)::value) spans.push_back(span);
    }
    return false;
  };
  // Until the first overlap, each job is tested and entered in one walk.
  // At the first, the groups that job entered are put back by entering
  // anew every job before it, and from there on each job is tested whole
  // before it is entered.
  std::size_t position = 0;
  while (position < order.size() && !test(order[position], std::true_type{})) ++position;
  if (position < order.size()) {
    std::fill(latest.begin(), latest.end(), Latest{});
    for (std::size_t before = 0; before < position; ++before) {
      for (const ProcessorRange& range : ranges_of(jobs[order[before]])) enter_span(span_of(range), order[before]);
    }
    ++position;
  }
  for (; position < order.size(); ++position) {
    const std::uint32_t k = order[position];
    if (test(k, std::false_type{})) continue;
    for (const Span& span : spans) enter_span(span, k);
  }
  return overlaps;
}

}  // namespace tessivo
