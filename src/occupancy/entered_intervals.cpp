#include "occupancy/entered_intervals.h"

#include <algorithm>
#include <limits>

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
  static constexpr int kBlockBits = 6;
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

std::optional<std::int64_t> first_overlapping_line(const EnteredIntervals& entered) {
  const std::span<const EnteredIntervals::Interval> intervals = entered.intervals();
  // Each interval's start (from INT32_MIN) over its place: sorted as plain
  // numbers, in order of start.
  std::vector<std::uint64_t> order(intervals.size());
  for (std::size_t k = 0; k < intervals.size(); ++k) {
    const auto start = static_cast<std::uint64_t>(std::int64_t{intervals[k].start} -
                                                  std::numeric_limits<std::int32_t>::min());
    order[k] = start << 32 | k;
  }
  std::sort(order.begin(), order.end());
  HeldProcessors held;
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  for (const std::uint64_t key : order) {
    const EnteredIntervals::Interval& interval = intervals[key & 0xFFFFFFFFu];
    // Any overlap of a line at or after the best one so far names no
    // earlier line.
    if (interval.line >= first) continue;
    for (const EnteredIntervals::Range& range : entered.ranges_of(interval)) {
      held.take(range.first, range.last, interval.start, interval.finish, interval.line, first);
    }
  }
  if (first == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return first;
}

}  // namespace tessivo
