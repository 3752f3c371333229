#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "run/document_kind.h"
#include "run/run.h"

namespace tessivo {

// The lines that passed in a run, kept so that the run's documents can be
// made afterwards, as often as they are asked for, exactly as the run would
// have made them (Python's Result and comparison).
class RunRecording final : public RunObserver {
 public:
  // For a run of `schedules` schedules: the lines of different schedules
  // may come at once, each into its own store.
  explicit RunRecording(std::size_t schedules = 1) : lines_(schedules) {}

  bool wants_lines() const override { return true; }
  void passed(std::size_t schedule, std::size_t index, const ScheduledTask& task,
              std::span<const ProcessorRange> processors) override;

  // The document of `kind` of `result`, the run recorded: the comparison's
  // form when it holds several schedules.
  std::string document(DocumentKind kind, const RunResult& result) const;
  std::string document(DocumentKind kind, const RunResult& result, const DocumentOptions& options) const;

  // The document of `kind` of schedule `k` of `result` alone: as a run of
  // that schedule by itself would have made it.
  std::string schedule_document(std::size_t k, DocumentKind kind, const RunResult& result) const;

 private:
  struct Lines {
    std::vector<ProcessorRange> ranges;      // the passed lines' processors, one after another
    std::vector<std::size_t> offsets{0};     // line k's are ranges[offsets[k]:offsets[k + 1]]
  };
  // Makes the document of `result`'s schedules from `lines` (one each).
  static std::string make(DocumentKind kind, const RunResult& result, std::span<const Lines> lines,
                          const DocumentOptions& options);

  std::vector<Lines> lines_;  // one per schedule
};

// The run of schedule `k` of `result` alone: what a run of that schedule
// by itself would have found.
RunResult only(const RunResult& result, std::size_t k);

}  // namespace tessivo
