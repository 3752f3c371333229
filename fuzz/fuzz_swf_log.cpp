// A schedule written as an SWF log, checked against an SWF trace, cut from
// one input at its first line "%%%" as for the target `run`. The check
// never fails to end; with --all and without it, the verdict and the first
// violation are the same, and violations come in order of line; the jobs
// that passed start at or after their ready time and run for their
// processing time, on as many processors as they need, all of the machine's
// (0 to m - 1), none held by two jobs at once; and the page and the SVG of
// the chart come out whole.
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
#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"
#include "swf_log/swf_log_check.h"
#include "whole_run.h"

namespace {

struct Passed {
  tessivo::ScheduledTask task;
  std::vector<tessivo::ProcessorRange> ranges;
};

tessivo::Audit check(const tessivo::TaskFile& tasks, std::string_view log, bool all,
                     std::vector<Passed>& passed, tessivo::ChartBuilder& chart) {
  tessivo::LineReader file;
  file.open_text(log);
  tessivo::AuditOptions options;
  options.all = all;
  options.on_passed = [&](std::size_t index, const tessivo::ScheduledTask& task,
                          const std::vector<tessivo::ProcessorRange>& processors) {
    passed.push_back({task, tessivo::sorted_ranges(processors)});
    chart.add(static_cast<std::uint32_t>(index), task, processors);
  };
  return tessivo::audit_swf_log(tasks, file, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::LineReader reader;
  reader.open_text(files.trace);
  std::string error;
  const std::optional<tessivo::TaskFile> tasks = tessivo::read_audited_task_file(reader, "trace", error);
  if (!tasks) return 0;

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
        first.message != all.violations.front().message) {
      __builtin_trap();
    }
  }
  for (std::size_t k = 1; k < all.violations.size(); ++k) {
    if (all.violations[k].line() <= all.violations[k - 1].line()) __builtin_trap();
  }
  if (all.verdict == tessivo::Verdict::kError) return 0;
  if (passed.size() != all.scheduled.size()) __builtin_trap();

  for (const Passed& p : passed) {
    if (p.task.start < p.task.ready || p.task.finish - p.task.start != p.task.duration) __builtin_trap();
    std::int64_t count = 0;
    for (const tessivo::ProcessorRange& r : p.ranges) {
      if (r.first < 0 || r.last >= tasks->m || r.first > r.last) __builtin_trap();
      count += std::int64_t{r.last} - r.first + 1;
    }
    if (count != p.task.width) __builtin_trap();
  }
  // No two jobs that passed hold a processor at once, by a plain walk of the
  // pairs on small inputs.
  if (passed.size() <= 300) {
    for (std::size_t a = 0; a < passed.size(); ++a) {
      for (std::size_t b = a + 1; b < passed.size(); ++b) {
        const tessivo::ScheduledTask& x = passed[a].task;
        const tessivo::ScheduledTask& y = passed[b].task;
        if (std::max(x.start, y.start) >= std::min(x.finish, y.finish)) continue;
        for (const tessivo::ProcessorRange& r : passed[a].ranges) {
          for (const tessivo::ProcessorRange& s : passed[b].ranges) {
            if (std::max(r.first, s.first) <= std::min(r.last, s.last)) __builtin_trap();
          }
        }
      }
    }
  }
  const tessivo::Metrics metrics = tessivo::compute_metrics(all.scheduled, all.m.value_or(0), 10);
  if (!tessivo::html_page(all, metrics, chart, "t").ends_with("</html>\n")) __builtin_trap();
  if (!tessivo::chart_svg(all, chart, "t").ends_with("</svg>\n")) __builtin_trap();
  return 0;
}
