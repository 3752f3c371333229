/*
 * Checks start_order_overlaps() against a slow reference that follows the definition directly. The
 * reference, walked(), takes the jobs in the given order and reports for each at most one overlap:
 * the job, the earlier job it meets and the processor. The random test feeds the same jobs, order,
 * ranges and tolerance to both and wants equal lists, in the same sequence. A second test fixes by
 * hand what happens when one interval ends just as another starts. Jobs refer to their processors
 * by a first index and a count into one shared list of ranges.
 */
#include "batsim/start_order_overlaps.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// The overlaps by a plain walk: each job against every job entered before
// it, processor by processor in the job's own order; the job met is the one
// whose finish there is the latest (the first entered of those).
std::vector<StartOrderOverlap> walked(const std::vector<BusyInterval>& jobs,
                                      const std::vector<std::uint32_t>& order,
                                      const std::vector<ProcessorRange>& ranges, std::int64_t tolerance) {
  const auto holds = [&](const BusyInterval& job, std::int32_t processor) {
    for (std::uint32_t r = job.first_range; r < job.first_range + job.range_count; ++r) {
      if (ranges[r].first <= processor && processor <= ranges[r].last) return true;
    }
    return false;
  };
  // Holds only jobs that met no one. Their finishes are what later jobs are measured against.
  std::vector<std::uint32_t> entered;
  std::vector<StartOrderOverlap> found;
  for (const std::uint32_t k : order) {
    const BusyInterval& job = jobs[k];
    bool met = false;
    for (std::uint32_t r = job.first_range; r < job.first_range + job.range_count && !met; ++r) {
      for (std::int32_t p = ranges[r].first; p <= ranges[r].last && !met; ++p) {
        std::optional<std::uint32_t> latest;
        for (const std::uint32_t e : entered) {
          // The strict comparison keeps the first entered job when two finishes are equal.
          if (holds(jobs[e], p) && (!latest || jobs[e].finish > jobs[*latest].finish)) latest = e;
        }
        // A finish equal to start + tolerance is no overlap: with finish 10 and start 9, tolerance
        // 0 reports the pair and tolerance 1 does not.
        if (latest && jobs[*latest].finish > job.start + tolerance) {
          found.push_back({k, *latest, p});
          met = true;
        }
      }
    }
    // A job that overlapped is left out, so no later job can be reported against it.
    if (!met) entered.push_back(k);
  }
  return found;
}

TEST(StartOrderOverlaps, AgreesWithAPlainWalk) {
  // The seed is fixed, so that a failing round can be run again.
  std::mt19937 random(27);
  for (int round = 0; round < 2000; ++round) {
    const int count = 1 + static_cast<int>(random() % 12);
    const int processors = 1 + static_cast<int>(random() % 10);
    const std::int64_t tolerance = round % 3 == 0 ? static_cast<std::int64_t>(random() % 3) : 0;
    std::vector<BusyInterval> jobs;
    std::vector<ProcessorRange> ranges;
    for (int k = 0; k < count; ++k) {
      BusyInterval job{};
      job.start = static_cast<std::int64_t>(random() % 20);
      job.finish = job.start + 1 + static_cast<std::int64_t>(random() % 8);
      // Must be taken before the job's ranges are appended below, as it is the index where they
      // will begin.
      job.first_range = static_cast<std::uint32_t>(ranges.size());
      // Disjoint ranges, listed in any order; in every other round the
      // processors from 5 on lie a billion further, so that the ranges'
      // ends are sparse.
      const std::int32_t gap = round % 2 == 1 ? 1'000'000'000 : 0;
      std::vector<ProcessorRange> own;
      for (std::int32_t p = 0; p < processors;) {
        std::int32_t last = std::min(p + static_cast<std::int32_t>(random() % 3), processors - 1);
        // No range may cross from 4 to 5, because the gap is added from 5 on. With p = 3 and a
        // draw of 2, last would be 5 and is cut to 4; otherwise one end would be shifted and the
        // other not.
        if (p < 5) last = std::min(last, 4);
        // Each run is kept about half the time, so a job may end up with no processors and then
        // overlaps nothing.
        if (random() % 2 == 0) own.push_back({p + (p >= 5 ? gap : 0), last + (p >= 5 ? gap : 0)});
        p = last + 2;
      }
      // The order of a job's ranges matters: the first one with an overlap decides which processor
      // is reported.
      std::shuffle(own.begin(), own.end(), random);
      ranges.insert(ranges.end(), own.begin(), own.end());
      job.range_count = static_cast<std::uint32_t>(own.size());
      jobs.push_back(job);
    }
    std::vector<std::uint32_t> order(jobs.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return jobs[a].start < jobs[b].start; });
    const std::vector<StartOrderOverlap> expected = walked(jobs, order, ranges, tolerance);
    const std::vector<StartOrderOverlap> found = start_order_overlaps(jobs, order, ranges, tolerance);
    ASSERT_TRUE(found == expected) << "round " << round;
  }
}

TEST(StartOrderOverlaps, TouchingIntervalsDoNotOverlap) {
  const std::vector<ProcessorRange> ranges = {{0, 3}, {2, 2}, {3, 5}};
  // Job 2 starts at 9 on 3-5 while job 0 holds 0-3 until 10, so they meet on processor 3. Job 1
  // starts at 10 on processor 2, exactly when job 0 ends, and is not reported.
  const std::vector<BusyInterval> jobs = {{0, 10, 0, 1}, {10, 20, 1, 1}, {9, 12, 2, 1}};
  const std::vector<std::uint32_t> order = {0, 2, 1};
  const std::vector<StartOrderOverlap> found = start_order_overlaps(jobs, order, ranges, 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE((found[0] == StartOrderOverlap{2, 0, 3}));
  EXPECT_TRUE(start_order_overlaps(jobs, order, ranges, 1).empty());
}

}  // namespace
}  // namespace tessivo
