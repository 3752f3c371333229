/*
 * Stores the processor ranges of the lines that pass and later replays them through a fresh
 * RunDocuments, so that a document is made by the same code as during a run. The replay pairs
 * stored line k of a schedule with entry k of its audit's scheduled list, so both must hold the
 * same lines in the same order.
 */
#include "run/run_recording.h"

#include "run/run_documents.h"

namespace tessivo {

void RunRecording::passed(std::size_t schedule, std::size_t, const ScheduledTask&,
                          std::span<const ProcessorRange> processors) {
  Lines& lines = lines_[schedule];
  lines.ranges.insert(lines.ranges.end(), processors.begin(), processors.end());
  lines.offsets.push_back(lines.ranges.size());
}

std::string RunRecording::make(DocumentKind kind, const RunResult& result, std::span<const Lines> lines,
                               const DocumentOptions& options) {
  Report out;
  RunDocuments documents(result.schedules.size(), result.trace, options);
  documents.add(kind, out, "");
  // The run tells the trace to its documents once it was read.
  if (result.tasks) documents.trace_read(*result.tasks);
  for (std::size_t s = 0; s < result.schedules.size() && s < lines.size(); ++s) {
    const Audit& audit = result.schedules[s].audit;
    const std::vector<ScheduledTask>& scheduled = audit.scheduled;
    const Lines& kept = lines[s];
    for (std::size_t k = 0; k < scheduled.size(); ++k) {
      documents.passed(s, k, scheduled[k],
                       std::span(kept.ranges).subspan(kept.offsets[k], kept.offsets[k + 1] - kept.offsets[k]));
    }
  }
  documents.finish(result);
  out.flush();
  return out.text();
}

std::string RunRecording::document(DocumentKind kind, const RunResult& result) const {
  return make(kind, result, lines_, DocumentOptions{});
}

std::string RunRecording::document(DocumentKind kind, const RunResult& result,
                                   const DocumentOptions& options) const {
  return make(kind, result, lines_, options);
}

std::string RunRecording::schedule_document(std::size_t k, DocumentKind kind, const RunResult& result) const {
  // With a single schedule `k` is not looked at, and the result is used without a copy.
  if (result.schedules.size() == 1) return make(kind, result, lines_, DocumentOptions{});
  return make(kind, only(result, k), std::span(lines_).subspan(k, 1), DocumentOptions{});
}

RunResult only(const RunResult& result, std::size_t k) {
  RunResult alone;
  alone.trace = result.trace;
  alone.tasks = result.tasks;
  alone.m = result.m;
  alone.n = result.n;
  alone.schedules.push_back(result.schedules[k]);
  alone.names.push_back(result.names[k]);
  return alone;
}

}  // namespace tessivo
