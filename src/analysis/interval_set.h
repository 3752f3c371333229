#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessivo {

// A maximal run of consecutive processor numbers, first to last, both in.
struct ProcessorRun {
  std::int32_t first;
  std::int32_t last;
};

// The processors of a line as a canonical interval set: sorted, each number
// once, consecutive numbers joined into maximal runs. The list may come in
// any order and repeat numbers.
std::vector<ProcessorRun> processor_runs(std::span<const std::int32_t> processors);

// Appends `runs` as text: "a-b" for a run, "a" for a single processor,
// separated by single spaces, as in "1-3 5 7".
void append_interval_set(std::string& text, std::span<const ProcessorRun> runs);

}  // namespace tessivo
