// A Batsim jobs.csv checked against a trace (an SWF trace, or a JSON
// workload when the trace's first line opens one), cut from one input at
// its first line "%%%" as for the target `run`. The check never fails to
// end; with --all and without it, the verdict and the first violation are
// the same; each row has one violation at most, in order of line; the rows
// that passed start at or after their submission and hold no processor
// twice at once; and the page and the SVG of the chart come out whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.h"
#include "audit/interval_set.h"
#include "audit/metrics.h"
#include "batsim/jobs_check.h"
#include "batsim/jobs_file.h"
#include "batsim/json_workload.h"
#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"
#include "whole_run.h"

namespace {

std::optional<tessivo::TaskFile> read_trace(std::string_view text) {
  tessivo::LineReader reader;
  reader.open_text(text);
  std::string error;
  std::string_view first;
  try {
    // A trace that opens as compressed data and breaks at once fails here,
    // as the run's trace input reports it.
    reader.peek(first);
  } catch (const tessivo::ReadError&) {
    return std::nullopt;
  }
  if (tessivo::opens_json_workload(first)) return tessivo::read_json_workload(text, error);
  return tessivo::read_audited_task_file(reader, "trace", error);
}

struct Passed {
  tessivo::ScheduledTask task;
  std::vector<tessivo::ProcessorRange> ranges;
};

tessivo::Audit check(const tessivo::TaskFile& tasks, std::string_view jobs, bool all,
                     std::vector<Passed>& passed, tessivo::ChartBuilder& chart) {
  tessivo::LineReader file;
  file.open_text(jobs);
  tessivo::AuditOptions options;
  options.all = all;
  options.formats.time_tolerance = jobs.size() % 3;  // now and then a microsecond or two
  options.on_time_scale = [&](std::int64_t scale) { chart.set_time_scale(scale); };
  options.on_passed = [&](std::size_t index, const tessivo::ScheduledTask& task,
                          const std::vector<tessivo::ProcessorRange>& processors) {
    passed.push_back({task, tessivo::sorted_ranges(processors)});
    chart.add(static_cast<std::uint32_t>(index), task, processors);
  };
  return tessivo::audit_jobs_file(tasks, file, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  const std::optional<tessivo::TaskFile> tasks = read_trace(files.trace);
  if (!tasks) return 0;
  tessivo::LineReader probe;
  probe.open_text(files.schedule);
  std::string_view header;
  try {
    if (!probe.peek(header) || !tessivo::is_jobs_csv_header(header)) return 0;
  } catch (const tessivo::ReadError&) {
    return 0;
  }

  std::vector<Passed> passed;
  tessivo::ChartBuilder chart({});
  chart.start(*tasks);
  const tessivo::Audit all = check(*tasks, files.schedule, true, passed, chart);
  std::vector<Passed> unused;
  tessivo::ChartBuilder other({});
  const tessivo::Audit first = check(*tasks, files.schedule, false, unused, other);
  if (first.verdict != all.verdict) __builtin_trap();
  if (first.violations.size() > 1) __builtin_trap();
  if (!all.violations.empty()) {
    if (first.violations.empty() || first.violations.front().message != all.violations.front().message ||
        first.violations.front().line() != all.violations.front().line() ||
        first.message != all.violations.front().message) {
      __builtin_trap();
    }
  }
  for (std::size_t k = 1; k < all.violations.size(); ++k) {
    if (all.violations[k].line() <= all.violations[k - 1].line()) __builtin_trap();
  }
  if (all.verdict == tessivo::Verdict::kError) return 0;
  if (passed.size() != all.scheduled.size()) __builtin_trap();

  const std::int64_t tolerance = files.schedule.size() % 3;
  const std::int64_t slack = all.time_scale == 1 ? 0 : tolerance;
  for (const Passed& p : passed) {
    if (p.task.finish < p.task.start || p.task.start < p.task.ready - slack) __builtin_trap();
  }
  // No two rows that passed hold a processor at once (beyond the
  // tolerance), by a plain walk of the pairs on small inputs: the one that
  // starts first ends by the other's start.
  if (passed.size() <= 300) {
    for (std::size_t a = 0; a < passed.size(); ++a) {
      for (std::size_t b = a + 1; b < passed.size(); ++b) {
        const tessivo::ScheduledTask& x = passed[a].task;
        const tessivo::ScheduledTask& y = passed[b].task;
        if (x.start == x.finish || y.start == y.finish) continue;
        const tessivo::ScheduledTask& earlier = x.start <= y.start ? x : y;
        const std::int64_t limit = std::max(x.start, y.start) + slack;
        const bool overlapping =
            x.start == y.start ? std::min(x.finish, y.finish) > limit : earlier.finish > limit;
        if (!overlapping) continue;
        for (const tessivo::ProcessorRange& r : passed[a].ranges) {
          for (const tessivo::ProcessorRange& s : passed[b].ranges) {
            if (std::max(r.first, s.first) <= std::min(r.last, s.last)) __builtin_trap();
          }
        }
      }
    }
  }
  const tessivo::Metrics metrics =
      tessivo::compute_metrics(all.scheduled, all.m.value_or(0), 10, all.time_scale);
  if (!tessivo::html_page(all, metrics, chart, "t").ends_with("</html>\n")) __builtin_trap();
  if (!tessivo::chart_svg(all, chart, "t").ends_with("</svg>\n")) __builtin_trap();
  return 0;
}
