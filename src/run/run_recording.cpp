#include "run/run_recording.h"

namespace tessivo {

void RunRecording::passed(std::size_t, std::size_t, const ScheduledTask&,
                          std::span<const ProcessorRange> processors) {
  ranges_.insert(ranges_.end(), processors.begin(), processors.end());
  offsets_.push_back(ranges_.size());
}

std::string RunRecording::document(DocumentKind kind, const RunResult& result) const {
  Report out;
  RunDocuments documents(result.schedules.size(), result.trace, DocumentOptions{});
  documents.add(kind, out, "");
  // The run tells the trace to its documents once it was read.
  if (result.tasks) documents.trace_read(*result.tasks);
  if (!result.schedules.empty()) {
    const std::vector<ScheduledTask>& scheduled = result.schedules.front().audit.scheduled;
    for (std::size_t k = 0; k < scheduled.size(); ++k) {
      documents.passed(0, k, scheduled[k],
                       std::span(ranges_).subspan(offsets_[k], offsets_[k + 1] - offsets_[k]));
    }
  }
  documents.finish(result);
  out.flush();
  return out.text();
}

}  // namespace tessivo
