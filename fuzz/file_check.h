#pragma once
// Shared by the targets of the schedule formats checked as a whole file (a
// Batsim jobs.csv, an SWF log): the file checked twice, with --all and
// without, whose reports must agree; the rows that passed with their
// processors, none held by two rows at once; and the page and the SVG of
// the chart, which must come out whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "audit/audit.h"
#include "audit/interval_set.h"
#include "audit/metrics.h"
#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"

// A row that passed, as the check told it.
struct Passed {
  tessivo::ScheduledTask task;
  std::vector<tessivo::ProcessorRange> ranges;
};

// The two checks of one file: with --all, its rows that passed and its
// chart, and without.
struct BothChecks {
  tessivo::Audit all;
  tessivo::Audit first;
  std::vector<Passed> passed;
};

// Runs `check` (an Audit of a TaskFile, an open LineReader and the options)
// on `file` with `options` and all, then without all, and traps unless the
// two agree: the same verdict and first violation, one violation at most
// without all, and with it violations in order of line and as many rows
// told as scheduled (unless the file could not be read). `chart` draws the
// rows of the first check.
template <class Check>
BothChecks check_both_ways(const tessivo::TaskFile& tasks, std::string_view file, Check check,
                           tessivo::AuditOptions options, tessivo::ChartBuilder& chart) {
  BothChecks both;
  const auto run = [&](bool all) {
    tessivo::LineReader reader;
    reader.open_text(file);
    options.all = all;
    return check(tasks, reader, options);
  };
  options.on_passed = [&](std::size_t index, const tessivo::ScheduledTask& task,
                          const std::vector<tessivo::ProcessorRange>& processors) {
    both.passed.push_back({task, tessivo::sorted_ranges(processors)});
    chart.add(static_cast<std::uint32_t>(index), task, processors);
  };
  both.all = run(true);
  options.on_passed = nullptr;
  both.first = run(false);

  const tessivo::Audit& all = both.all;
  const tessivo::Audit& first = both.first;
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
  if (all.verdict != tessivo::Verdict::kError && both.passed.size() != all.scheduled.size()) __builtin_trap();
  return both;
}

// Traps when two rows that passed hold a processor at once (beyond `slack`),
// by a plain walk of the pairs on small inputs: the one that starts first
// ends by the other's start. A row of time 0 holds nothing.
inline void expect_no_processor_twice(const std::vector<Passed>& passed, std::int64_t slack) {
  if (passed.size() > 300) return;
  for (std::size_t a = 0; a < passed.size(); ++a) {
    for (std::size_t b = a + 1; b < passed.size(); ++b) {
      const tessivo::ScheduledTask& x = passed[a].task;
      const tessivo::ScheduledTask& y = passed[b].task;
      if (x.start == x.finish || y.start == y.finish) continue;
      const tessivo::ScheduledTask& earlier = x.start <= y.start ? x : y;
      const std::int64_t limit = std::max(x.start, y.start) + slack;
      const bool overlapping = x.start == y.start ? std::min(x.finish, y.finish) > limit : earlier.finish > limit;
      if (!overlapping) continue;
      for (const tessivo::ProcessorRange& r : passed[a].ranges) {
        for (const tessivo::ProcessorRange& s : passed[b].ranges) {
          if (std::max(r.first, s.first) <= std::min(r.last, s.last)) __builtin_trap();
        }
      }
    }
  }
}

// Traps unless the page and the SVG of the chart of `audit` come out whole.
inline void expect_whole_documents(const tessivo::Audit& audit, const tessivo::ChartBuilder& chart) {
  const tessivo::Metrics metrics =
      tessivo::compute_metrics(audit.scheduled, audit.m.value_or(0), 10);
  if (!tessivo::html_page(audit, metrics, chart, "t").ends_with("</html>\n")) __builtin_trap();
  if (!tessivo::chart_svg(audit, chart, "t").ends_with("</svg>\n")) __builtin_trap();
}
