// Insertion into the occupancy structures, in time, reverse and random order,
// processor by processor and range by range; and the trees built from ranges
// entered in time order when an interval comes out of order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "occupancy/list_occupancy.h"
#include "occupancy/tree_occupancy.h"

namespace {

enum Order { kTime, kReverse, kRandom };

// Intervals [10k, 10k+10) for k < per_processor on each of `processors`
// processors, as (task, processor, start) in the given order; tasks run on 8
// neighbouring processors, as in real schedules.
struct Insertion {
  std::int32_t task;
  std::int32_t proc;
  std::int32_t start;
};

std::vector<Insertion> insertions(std::int32_t processors, std::int32_t per_processor, Order order) {
  std::vector<std::int32_t> slots(per_processor);
  std::iota(slots.begin(), slots.end(), 0);
  if (order == kReverse) std::reverse(slots.begin(), slots.end());
  if (order == kRandom) std::shuffle(slots.begin(), slots.end(), std::mt19937(42));
  std::vector<Insertion> all;
  all.reserve(static_cast<std::size_t>(processors) * per_processor);
  std::int32_t task = 0;
  for (const std::int32_t slot : slots) {
    for (std::int32_t group = 0; group < processors; group += 8) {
      ++task;
      for (std::int32_t proc = group; proc < std::min(group + 8, processors); ++proc) {
        all.push_back({task, proc, slot * 10});
      }
    }
  }
  return all;
}

template <class Structure>
void BM_Insert(benchmark::State& state) {
  const auto order = static_cast<Order>(state.range(0));
  const auto per_processor = static_cast<std::int32_t>(state.range(1));
  const std::vector<Insertion> all = insertions(1024, per_processor, order);
  for (auto _ : state) {
    Structure occupancy;
    for (const Insertion& in : all) {
      benchmark::DoNotOptimize(occupancy.insert(in.task, in.proc, in.start, in.start + 10));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}

// The same intervals, each task's 8 processors entered as one range.
void BM_InsertRange(benchmark::State& state) {
  const auto order = static_cast<Order>(state.range(0));
  const auto per_processor = static_cast<std::int32_t>(state.range(1));
  const std::vector<Insertion> all = insertions(1024, per_processor, order);
  for (auto _ : state) {
    tessivo::TreeOccupancy occupancy;
    tessivo::Conflict conflict = tessivo::kNoConflict;
    for (std::size_t k = 0; k < all.size(); k += 8) {
      const Insertion& in = all[k];
      benchmark::DoNotOptimize(
          occupancy.insert_range(in.task, in.proc, in.proc + 7, in.start, in.start + 10, conflict));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_InsertRange)
    ->ArgNames({"order", "per_proc"})
    ->ArgsProduct({{kTime, kReverse, kRandom}, {64, 4096}})
    ->Unit(benchmark::kMillisecond);

// Ranges in time order, then one interval before them all: the trees are
// built from every range entered.
void BM_BuildTreesLate(benchmark::State& state) {
  const auto per_processor = static_cast<std::int32_t>(state.range(0));
  const std::vector<Insertion> all = insertions(1024, per_processor, kTime);
  for (auto _ : state) {
    tessivo::TreeOccupancy occupancy;
    tessivo::Conflict conflict = tessivo::kNoConflict;
    for (std::size_t k = 0; k < all.size(); k += 8) {
      const Insertion& in = all[k];
      occupancy.insert_range(in.task, in.proc, in.proc + 7, in.start, in.start + 10, conflict);
    }
    benchmark::DoNotOptimize(occupancy.insert(-1, 0, -20, -10));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_BuildTreesLate)->ArgName("per_proc")->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Insert<tessivo::TreeOccupancy>)
    ->ArgNames({"order", "per_proc"})
    ->ArgsProduct({{kTime, kReverse, kRandom}, {64, 4096}})
    ->Unit(benchmark::kMillisecond);
// The list walk is quadratic: small sizes only.
BENCHMARK(BM_Insert<tessivo::ListOccupancy>)
    ->ArgNames({"order", "per_proc"})
    ->ArgsProduct({{kTime, kReverse, kRandom}, {64, 512}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
