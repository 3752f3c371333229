#include "audit/interval_set.h"

#include <algorithm>

namespace tessivo {

std::vector<ProcessorRun> canonical_runs(std::span<const ProcessorRun> runs) {
  std::vector<ProcessorRun> sorted(runs.begin(), runs.end());
  // Lines usually list their processors in increasing order: no sort then.
  const auto by_first = [](const ProcessorRun& a, const ProcessorRun& b) {
    return a.first < b.first;
  };
  if (!std::is_sorted(sorted.begin(), sorted.end(), by_first)) {
    std::sort(sorted.begin(), sorted.end(), by_first);
  }
  std::vector<ProcessorRun> merged;
  for (const ProcessorRun& run : sorted) {
    // Overlapping or touching the run before: one run.
    if (!merged.empty() && std::int64_t{run.first} <= std::int64_t{merged.back().last} + 1) {
      merged.back().last = std::max(merged.back().last, run.last);
    } else {
      merged.push_back(run);
    }
  }
  return merged;
}

std::vector<ProcessorRun> processor_runs(std::span<const std::int32_t> processors) {
  std::vector<ProcessorRun> runs;
  runs.reserve(processors.size());
  for (const std::int32_t p : processors) runs.push_back({p, p});
  return canonical_runs(runs);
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
