/*
 * Turns processor numbers or ranges, in any order and with repeats, into ascending ranges with a
 * gap between neighbours, and writes ranges as text.
 */
#include "audit/interval_set.h"

#include <algorithm>

namespace tessivo {

std::vector<ProcessorRange> sorted_ranges(std::span<const ProcessorRange> ranges) {
  std::vector<ProcessorRange> sorted(ranges.begin(), ranges.end());
  // Lines usually list their processors in increasing order: no sort then.
  const auto by_first = [](const ProcessorRange& a, const ProcessorRange& b) {
    return a.first < b.first;
  };
  if (!std::is_sorted(sorted.begin(), sorted.end(), by_first)) {
    std::sort(sorted.begin(), sorted.end(), by_first);
  }
  std::vector<ProcessorRange> merged;
  // The touching test adds 1 in 64 bits, so a range ending at the largest 32-bit number does not
  // overflow.
  for (const ProcessorRange& range : sorted) {
    // Overlapping or touching the range before: one range.
    if (!merged.empty() && std::int64_t{range.first} <= std::int64_t{merged.back().last} + 1) {
      // A range can lie inside the one before: after 0-9, 2-4 must leave the end at 9.
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::vector<ProcessorRange> processor_ranges(std::span<const std::int32_t> processors) {
  std::vector<ProcessorRange> ranges;
  ranges.reserve(processors.size());
  // Repeats vanish in the merge: 5, 3, 4, 4 give 3-5.
  for (const std::int32_t p : processors) ranges.push_back({p, p});
  return sorted_ranges(ranges);
}

// Ranges are written as given, without merging: {0, 3} and {7, 7} append "0-3 7", and no ranges
// append nothing.
void append_interval_set(std::string& text, std::span<const ProcessorRange> ranges) {
  bool first = true;
  for (const ProcessorRange& range : ranges) {
    if (!first) text += ' ';
    first = false;
    text += std::to_string(range.first);
    if (range.last != range.first) {
      text += '-';
      text += std::to_string(range.last);
    }
  }
}

}  // namespace tessivo
