// A schedule written as an SWF log, checked against an SWF trace, cut from
// one input at its first line "%%%" as for the target `run`. The check
// never fails to end; with --all and without it, the verdict and the first
// violation are the same, and violations come in order of line; the jobs
// that passed start at or after their ready time and run for their
// processing time, on as many processors as they need, all of the machine's
// (0 to m - 1), none held by two jobs at once; and the page and the SVG of
// the chart come out whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "file_check.h"
#include "swf_log/swf_log_check.h"
#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::LineReader reader;
  reader.open_text(files.trace);
  std::string error;
  const std::optional<tessivo::TaskFile> tasks = tessivo::read_audited_task_file(reader, "trace", error);
  if (!tasks) return 0;

  tessivo::ChartBuilder chart({});
  chart.start(*tasks);
  const BothChecks both = check_both_ways(*tasks, files.schedule, tessivo::audit_swf_log, {}, chart);
  if (both.all.verdict == tessivo::Verdict::kError) return 0;
  for (const Passed& p : both.passed) {
    if (p.task.start < p.task.ready || p.task.finish - p.task.start != p.task.duration) __builtin_trap();
    std::int64_t count = 0;
    for (const tessivo::ProcessorRange& r : p.ranges) {
      if (r.first < 0 || r.last >= tasks->m || r.first > r.last) __builtin_trap();
      count += std::int64_t{r.last} - r.first + 1;
    }
    if (count != p.task.width) __builtin_trap();
  }
  expect_no_processor_twice(both.passed, 0);
  expect_whole_documents(both.all, chart);
  return 0;
}
