#include "processor_pool.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>

namespace tessivo::tools {

ProcessorPool::ProcessorPool(std::int32_t count) : count_(count) {
  if (count < 0) throw std::invalid_argument("negative processor count");
  std::vector<std::int32_t> all(static_cast<std::size_t>(count));
  std::iota(all.begin(), all.end(), 0);
  if (count > 0) heap_.push_back(Group{kAlwaysFree, next_sequence_++, 0, std::move(all)});
}

std::int64_t ProcessorPool::take(std::int32_t k, std::vector<std::int32_t>& out) {
  if (k < 0 || k > count_) throw std::invalid_argument("more processors asked than the pool holds");
  out.clear();
  std::int64_t latest = kAlwaysFree;
  int groups = 0;
  std::size_t need = static_cast<std::size_t>(k);
  while (need > 0) {
    // The pool holds every processor not taken, and callers give back all
    // they take before the next take, so the heap cannot run dry here.
    Group& top = heap_.front();
    latest = top.free_time;  // groups come out in increasing free time
    const std::size_t now = std::min(need, top.processors.size() - top.begin);
    const auto first = top.processors.begin() + static_cast<std::ptrdiff_t>(top.begin);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(now));
    top.begin += now;
    need -= now;
    ++groups;
    if (top.begin == top.processors.size()) {
      std::pop_heap(heap_.begin(), heap_.end(), Later{});
      heap_.pop_back();
    }
  }
  // Each group's part is increasing already; parts of several need sorting.
  if (groups > 1) sort_processors(out);
  return latest;
}

void ProcessorPool::give_back(std::span<const std::int32_t> processors, std::int64_t free_time) {
  if (processors.empty()) return;
  heap_.push_back(Group{free_time, next_sequence_++, 0,
                        std::vector<std::int32_t>(processors.begin(), processors.end())});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void ProcessorPool::sort_processors(std::vector<std::int32_t>& processors) {
  const std::size_t words = (static_cast<std::size_t>(count_) + 63) / 64;
  // A comparison sort costs about k log k; marking bits and reading them back
  // costs k plus one step per 64 processors of the machine, which wins once
  // the list covers a fair share of the machine.
  if (processors.size() < 64 || processors.size() * 4 < words) {
    std::sort(processors.begin(), processors.end());
    return;
  }
  bits_.assign(words, 0);
  for (const std::int32_t p : processors) {
    bits_[static_cast<std::size_t>(p) >> 6] |= std::uint64_t{1} << (p & 63);
  }
  auto out = processors.begin();
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1) {
      *out++ = static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    }
  }
}

}  // namespace tessivo::tools
