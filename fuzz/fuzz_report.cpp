// tessivo-report against tessivo, on a trace and a schedule cut from one
// input as for the target `run`: the two agree on pass or fail, and the
// report's message is tessivo's last message without the white space around
// it. With --all, the first violation and the pass or fail are the same as
// without it, and the page and the SVG of the chart are drawn. The two
// audits compared, over their common tasks too, give every form of the
// table whole, under a label cut from the input; a schedule that passes
// runs the same tasks both ways. Lines out of time order read again give the
// audit the trees alone give (TESSIVO_ORDER=as-read), with --all too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit.h"
#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"
#include "audit/metrics.h"
#include "compare/compared_schedule.h"
#include "run/common_tasks.h"
#include "text_output/table_forms.h"
#include "whole_run.h"

namespace {

// The audit, and with --all the page and the SVG drawn from it too: they
// must come out whole, whatever the input.
tessivo::Audit audit(std::string_view trace, std::string_view schedule, bool all) {
  tessivo::LineReader task_file;
  tessivo::LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  tessivo::AuditOptions options;
  options.all = all;
  tessivo::ChartBuilder chart({});
  if (all) {
    options.on_task_file = [&](const tessivo::TaskFile& tasks) {
      chart.start(tasks.m, 0, tessivo::exact_seconds(1000));
      chart.set_clock(tasks.clock);  // dates where the header gives a start
    };
    options.on_passed = [&](std::size_t index, const tessivo::ScheduledTask& run,
                            const std::vector<tessivo::ProcessorRange>& processors) {
      chart.add(static_cast<std::uint32_t>(index), run, processors);
    };
  }
  tessivo::Audit result = tessivo::audit_readers(task_file, schedule_file, "trace", options);
  if (all) {
    const tessivo::Metrics metrics = tessivo::compute_metrics(result.scheduled, result.m.value_or(0), 10);
    if (!tessivo::html_page(result, metrics, chart, "t").ends_with("</html>\n")) __builtin_trap();
    if (!tessivo::chart_svg(result, chart, "t").ends_with("</svg>\n")) __builtin_trap();
  }
  return result;
}

// The schedule checked without and with --all, compared as two schedules.
void compare_both(std::string_view trace, std::string_view schedule) {
  tessivo::LineReader task_file;
  task_file.open_text(trace);
  std::string error;
  const std::optional<tessivo::TaskFile> tasks = tessivo::read_audited_task_file(task_file, "trace", error);
  if (!tasks) return;
  std::vector<tessivo::ComparedSchedule> schedules(2);
  for (std::size_t k = 0; k < 2; ++k) {
    tessivo::LineReader schedule_file;
    schedule_file.open_text(schedule);
    tessivo::AuditOptions options;
    options.all = k == 1;
    tessivo::ComparedSchedule& s = schedules[k];
    s.audit = tessivo::audit_schedule(*tasks, schedule_file, options);
    s.metrics = tessivo::compute_metrics(s.audit.scheduled, tasks->m, 10);
    s.label = std::string(schedule.substr(0, std::min<std::size_t>(schedule.find('\n'), 40 + 20 * k)));
  }
  const tessivo::CommonTasks common = tessivo::common_tasks(*tasks, schedules, true, 10);
  if (schedules[0].audit.verdict == tessivo::Verdict::kPassed &&
      (common.differ || common.count != static_cast<std::int64_t>(schedules[0].audit.scheduled.size()))) {
    __builtin_trap();
  }
  const tessivo::ComparisonTable table = tessivo::comparison_table(schedules, common);
  for (const tessivo::TableForm form : {tessivo::TableForm::kText, tessivo::TableForm::kMarkdown,
                                        tessivo::TableForm::kLatex, tessivo::TableForm::kCsv}) {
    if (!tessivo::write_table(table, form).ends_with('\n')) __builtin_trap();
  }
}

// The audit, with lines out of time order read again or as they come, the
// same in every part a document shows.
void compare_orders(std::string_view trace, std::string_view schedule, bool all) {
  tessivo::Audit audits[2];
  for (int k = 0; k < 2; ++k) {
    tessivo::LineReader task_file;
    tessivo::LineReader schedule_file;
    task_file.open_text(trace);
    schedule_file.open_text(schedule);
    tessivo::AuditOptions options;
    options.all = all;
    options.threading.read_again = k == 0;
    audits[k] = tessivo::audit_readers(task_file, schedule_file, "trace", options);
  }
  const tessivo::Audit& again = audits[0];
  const tessivo::Audit& as_read = audits[1];
  if (again.verdict != as_read.verdict || again.message != as_read.message ||
      again.missing_tasks != as_read.missing_tasks || again.violations.size() != as_read.violations.size() ||
      again.scheduled.size() != as_read.scheduled.size()) {
    __builtin_trap();
  }
  for (std::size_t k = 0; k < again.violations.size(); ++k) {
    const tessivo::LineViolation& a = again.violations[k];
    const tessivo::LineViolation& b = as_read.violations[k];
    if (a.message != b.message || a.line() != b.line() || a.conflict_ranges != b.conflict_ranges) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  const Outcome checked = run_tessivo(files);
  const int status = checked.status;

  const tessivo::Audit first = audit(files.trace, files.schedule, false);
  if (first.exit_status() != status) __builtin_trap();
  using tessivo::Verdict;
  if (first.verdict == Verdict::kViolation || first.verdict == Verdict::kError) {
    // tessivo's output ends with the message, and only blanks and line ends
    // around it.
    std::string_view text = checked.report;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    if (!first.message || !text.ends_with(*first.message)) __builtin_trap();
    const std::string_view before = text.substr(0, text.size() - first.message->size());
    if (!before.empty() && before.back() != '\n' && before.back() != ' ') __builtin_trap();
  }

  const tessivo::Audit all = audit(files.trace, files.schedule, true);
  if (all.exit_status() != status) __builtin_trap();
  if (first.verdict == Verdict::kViolation) {
    if (all.violations.empty() || all.violations.front().message != *first.message ||
        all.violations.front().line() != first.violations.front().line()) {
      __builtin_trap();
    }
  }
  compare_both(files.trace, files.schedule);
  compare_orders(files.trace, files.schedule, false);
  compare_orders(files.trace, files.schedule, true);
  return 0;
}
