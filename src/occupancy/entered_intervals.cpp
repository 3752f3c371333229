#include "occupancy/entered_intervals.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

namespace tessivo {

namespace {

// What the processors hold: the end of one interval that began on them, and
// its line. Taken in order of start, an interval overlaps an earlier one on
// a processor exactly when one still runs there; of two that overlap, the
// later line is a candidate, and the processor keeps the earlier: any
// overlap of the one let go would name a line at least as late as that
// candidate.
//
// Ranges of processors are long (hundreds, in real schedules), so the
// processors are also held in blocks of kBlock: a block knows an end that
// none of its processors passes, and, once a range took it whole, that
// every one of them holds the same. A range then costs a step a block, and
// a step a processor only at its ends, or where something still runs.
class HeldProcessors {
 public:
  // Processors first to last take the interval [start, finish) of `line`;
  // `first_line` is lowered to each line that overlaps another there.
  void take(std::int32_t first, std::int32_t last, std::int32_t start, std::int32_t finish, std::int64_t line,
            std::int64_t& first_line) {
    const Held mine{biased(finish), line};
    const std::uint32_t from = biased(start);
    std::int64_t p = first;
    while (p <= last) {
      const auto block_index = static_cast<std::int32_t>(p >> kBlockBits);
      Block& block = blocks_[block_index];
      const std::int64_t block_first = std::int64_t{block_index} << kBlockBits;
      const std::int64_t block_last = block_first + kBlock - 1;
      if (p == block_first && block_last <= last && block.end_bound <= from) {
        // The whole block, where nothing runs any more.
        block.whole = true;
        block.all = mine;
        block.end_bound = mine.end;
        p = block_last + 1;
        continue;
      }
      spread(block_first, block);
      const std::int64_t stop = std::min<std::int64_t>(last, block_last);
      for (; p <= stop; ++p) {
        Held& h = processors_[static_cast<std::int32_t>(p)];
        if (h.end > from) {
          first_line = std::min(first_line, std::max(h.line, line));
          if (line < h.line) h = mine;
        } else {
          h = mine;
        }
        block.end_bound = std::max(block.end_bound, h.end);
      }
    }
  }

 private:
  static constexpr int kBlockBits = 4;
  static constexpr std::int64_t kBlock = std::int64_t{1} << kBlockBits;

  struct Held {
    std::uint32_t end;  // from INT32_MIN: 0, for none, ends before any start
    std::int64_t line;
  };
  struct Block {
    std::uint32_t end_bound = 0;  // no processor of it holds a later end
    bool whole = false;           // every processor holds `all`
    Held all{};
  };

  static std::uint32_t biased(std::int32_t time) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(time) - std::numeric_limits<std::int32_t>::min());
  }

  // Each processor of a block taken whole holds what the block says.
  void spread(std::int64_t block_first, Block& block) {
    if (!block.whole) return;
    for (std::int64_t k = 0; k < kBlock; ++k) processors_[static_cast<std::int32_t>(block_first + k)] = block.all;
    block.whole = false;
  }

  ProcessorTable<Block> blocks_;
  ProcessorTable<Held> processors_;
};

}  // namespace

namespace {

// The first overlapping line of `entered` on processors `low` to `high`,
// the intervals taken in `order`; kNoLine for none.
constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::max();

std::int64_t first_overlapping_line_on(const EnteredIntervals& entered, const std::vector<std::uint64_t>& order,
                                       std::int32_t low, std::int32_t high) {
  const std::span<const EnteredIntervals::Interval> intervals = entered.intervals();
  HeldProcessors held;
  std::int64_t first = kNoLine;
  const auto at = [&](std::size_t k) -> const EnteredIntervals::Interval& {
    return intervals[order[k] & 0xFFFFFFFFu];
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    // In order of start the intervals lie anywhere: their records, then
    // their ranges, are fetched ahead.
    if (k + 16 < order.size()) __builtin_prefetch(&at(k + 16));
    if (k + 8 < order.size()) __builtin_prefetch(entered.ranges_of(at(k + 8)).data());
    const EnteredIntervals::Interval& interval = at(k);
    // Any overlap of a line at or after the best one so far names no
    // earlier line.
    if (interval.line >= first) continue;
    for (const EnteredIntervals::Range& range : entered.ranges_of(interval)) {
      const std::int32_t from = std::max(range.first, low);
      const std::int32_t to = std::min(range.last, high);
      if (from <= to) held.take(from, to, interval.start, interval.finish, interval.line, first);
    }
  }
  return first;
}

}  // namespace

std::optional<std::int64_t> first_overlapping_line(const EnteredIntervals& entered, bool threads,
                                                   bool threads_unavailable) {
  const std::span<const EnteredIntervals::Interval> intervals = entered.intervals();
  // Each interval's start (from INT32_MIN) over its place: sorted as plain
  // numbers, in order of start.
  std::vector<std::uint64_t> order(intervals.size());
  std::int32_t highest = 0;
  for (std::size_t k = 0; k < intervals.size(); ++k) {
    const auto start = static_cast<std::uint64_t>(std::int64_t{intervals[k].start} -
                                                  std::numeric_limits<std::int32_t>::min());
    order[k] = start << 32 | k;  // k is below EnteredIntervals::kMost
    for (const EnteredIntervals::Range& range : entered.ranges_of(intervals[k])) highest = std::max(highest, range.last);
  }
  std::sort(order.begin(), order.end());
  // The processors in two halves, each on a thread of its own when one
  // starts: their overlaps are their own.
  const std::int32_t middle = highest / 2;
  std::int64_t upper = kNoLine;
  std::thread helper;
  try {
    if (!threads || threads_unavailable) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    helper = std::thread([&] { upper = first_overlapping_line_on(entered, order, middle + 1, highest); });
  } catch (const std::system_error&) {
    upper = first_overlapping_line_on(entered, order, middle + 1, highest);
  }
  const std::int64_t lower = first_overlapping_line_on(entered, order, 0, middle);
  if (helper.joinable()) helper.join();
  const std::int64_t first = std::min(lower, upper);
  if (first == kNoLine) return std::nullopt;
  return first;
}

}  // namespace tessivo
