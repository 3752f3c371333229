// A Batsim jobs.csv checked against a trace (an SWF trace, or a JSON
// workload when the trace's first line opens one), cut from one input at
// its first line "%%%" as for the target `run`. The check never fails to
// end; with --all and without it, the verdict and the first violation are
// the same; each row has one violation at most, in order of line; the rows
// that passed start at or after their submission and hold no processor
// twice at once; and the page and the SVG of the chart come out whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batsim/jobs_check.h"
#include "batsim/jobs_file.h"
#include "file_check.h"
#include "formats/input_formats.h"
#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::LineReader trace;
  trace.open_text(files.trace);
  std::string error;
  const std::optional<tessivo::TaskFile> tasks =
      tessivo::read_trace_file(trace, "trace", tessivo::TaskCount::kHeader, error);
  if (!tasks) return 0;
  tessivo::LineReader probe;
  probe.open_text(files.schedule);
  std::string_view header;
  try {
    if (!probe.peek(header) || !tessivo::is_jobs_csv_header(header)) return 0;
  } catch (const tessivo::ReadError&) {
    return 0;
  }

  tessivo::ChartBuilder chart({});
  chart.start(*tasks);
  tessivo::AuditOptions options;
  options.formats.time_tolerance = files.schedule.size() % 3;  // now and then a microsecond or two
  const BothChecks both = check_both_ways(*tasks, files.schedule, tessivo::audit_jobs_file, options, chart);
  const tessivo::Audit& all = both.all;
  if (all.verdict == tessivo::Verdict::kError) return 0;

  const std::int64_t slack = options.formats.time_tolerance;
  for (const Passed& p : both.passed) {
    if (p.task.finish < p.task.start || p.task.start < p.task.ready - slack) __builtin_trap();
  }
  expect_no_processor_twice(both.passed, slack);
  expect_whole_documents(all, chart);
  return 0;
}
