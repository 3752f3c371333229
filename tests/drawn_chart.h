#pragma once

// What the tests of the drawings and the page draw: an audit with its
// chart, gathered as tessivo-report gathers them.
#include <string>
#include <vector>

#include "audit/audit.h"
#include "chart/chart.h"
#include "io/line_reader.h"

namespace tessivo {

struct Drawn {
  Audit audit;
  ChartBuilder chart{ChartWindow{}};
};

inline Drawn draw(const std::string& trace, const std::string& schedule, bool all = false) {
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  Drawn drawn;
  AuditOptions options;
  options.all = all;
  options.on_task_file = [&](const TaskFile& tasks) { drawn.chart.start(tasks.m, 0, 0); };
  options.on_passed = [&](std::size_t index, const ScheduledTask& run,
                          const std::vector<ProcessorRange>& processors) {
    drawn.chart.add(static_cast<std::uint32_t>(index), run, processors);
  };
  drawn.audit = audit_readers(task_file, schedule_file, "t.swf", options);
  return drawn;
}

// Tasks 1 to 3 on processors 0 to 4 (m = 4); task 2 is ready at 5.
inline const std::string kDrawnTrace =
    "; MaxJobs: 3\n; MaxProcs: 4\n1 0 0 10 2\n2 5 0 20 1\n3 0 0 10 1\n";

}  // namespace tessivo
