#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "schedule/schedule_line.h"

namespace tessivo {

// The processors of a line as an interval set: sorted, each number
// once, consecutive numbers joined into maximal ranges. The ranges may come in
// any order, overlap and repeat numbers.
std::vector<ProcessorRange> sorted_ranges(std::span<const ProcessorRange> ranges);

// The same for processor numbers one by one, in any order.
std::vector<ProcessorRange> processor_ranges(std::span<const std::int32_t> processors);

// Appends `ranges` as text: "a-b" for a range, "a" for a single processor,
// separated by single spaces, as in "1-3 5 7".
void append_interval_set(std::string& text, std::span<const ProcessorRange> ranges);

}  // namespace tessivo
