/*
 * Turns processor lists into sorted, disjoint runs and writes such runs as text.
 */
#include "analysis/interval_set.h"

#include <algorithm>

namespace tessivo {

std::vector<ProcessorRun> processor_runs(std::span<const std::int32_t> processors) {
  std::vector<ProcessorRun> runs;
  if (processors.empty()) return runs;
  // Lines usually list their processors in increasing order: no copy then.
  std::vector<std::int32_t> sorted;
  // Views either the caller's list or sorted, so sorted must live as long as ordered.
  std::span<const std::int32_t> ordered = processors;
  if (!std::is_sorted(processors.begin(), processors.end())) {
    sorted.assign(processors.begin(), processors.end());
    std::sort(sorted.begin(), sorted.end());
    ordered = sorted;
  }
  // 5 1 2 2 3 is sorted to 1 2 2 3 5: run grows from 1-1 to 1-3, is pushed at 5 and restarts as
  // 5-5.
  ProcessorRun run{ordered[0], ordered[0]};
  for (const std::int32_t processor : ordered.subspan(1)) {
    if (processor == run.last) continue;  // listed twice
    if (std::int64_t{processor} == std::int64_t{run.last} + 1) {
      run.last = processor;
    } else {
      runs.push_back(run);
      run = {processor, processor};
    }
  }
  // The loop pushes a run only when it meets a gap, so the last one is still open here.
  runs.push_back(run);
  return runs;
}

void append_interval_set(std::string& text, std::span<const ProcessorRun> runs) {
  bool first = true;
  for (const ProcessorRun& run : runs) {
    if (!first) text += ' ';
    first = false;
    text += std::to_string(run.first);
    if (run.last != run.first) {
      text += '-';
      text += std::to_string(run.last);
    }
  }
}

}  // namespace tessivo
