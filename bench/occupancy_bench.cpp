// Insertion into the occupancy structures, in time, reverse and random order.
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
