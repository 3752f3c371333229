#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "schedule/schedule_line.h"

namespace tessivo {

// The processors of a line as a canonical interval set: sorted, each number
// once, consecutive numbers joined into maximal runs. The runs may come in
// any order, overlap and repeat numbers.
std::vector<ProcessorRun> canonical_runs(std::span<const ProcessorRun> runs);

// The same for processor numbers one by one, in any order.
std::vector<ProcessorRun> processor_runs(std::span<const std::int32_t> processors);

// Appends `runs` as text: "a-b" for a run, "a" for a single processor,
// separated by single spaces, as in "1-3 5 7".
void append_interval_set(std::string& text, std::span<const ProcessorRun> runs);

}  // namespace tessivo
