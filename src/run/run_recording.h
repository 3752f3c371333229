#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "run/run.h"
#include "run/run_documents.h"

namespace tessivo {

// The lines that passed in a run of one schedule, kept so that the run's
// documents can be made afterwards, as often as they are asked for, exactly
// as the run would have made them (Python's Result).
class RunRecording final : public RunObserver {
 public:
  bool wants_lines() const override { return true; }
  void passed(std::size_t schedule, std::size_t index, const ScheduledTask& task,
              std::span<const ProcessorRange> processors) override;

  // The document of `kind` of `result`, the run recorded.
  std::string document(DocumentKind kind, const RunResult& result) const;

 private:
  std::vector<ProcessorRange> ranges_;       // the passed lines' processors, one after another
  std::vector<std::size_t> offsets_{0};      // task k's are ranges_[offsets_[k]:offsets_[k + 1]]
};

}  // namespace tessivo
