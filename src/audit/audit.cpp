#include "audit/audit.h"

#include <algorithm>

#include "audit/interval_set.h"
#include "io/file_messages.h"
#include "memory/large_tables.h"
#include "occupancy/tree_occupancy.h"
#include "schedule/incomplete_report.h"
#include "schedule/line_checker.h"
#include "schedule/schedule_line.h"
#include "schedule/schedule_lines.h"
#include "schedule/schedule_rows.h"
#include "schedule/violation.h"
#include "task_file/task_file.h"

namespace tessivo {

namespace {

// What the audit keeps of the checks: the lines that passed, and each
// violation with where a chart draws it.
class CollectingSink {
 public:
  CollectingSink(const TaskFile& tasks, Audit& audit, const AuditOptions& options)
      : tasks_(tasks), audit_(audit), options_(options) {
    // A line that passes names a task with a record, once: room for every
    // record at once spares the copies (and the pages they touch) of a
    // growing table; what no line fills is never touched.
    audit_.scheduled.reserve(static_cast<std::size_t>(tasks.table.size()));
  }

  // The checker's occupancy, where the first violation finds the task it met.
  void look_up_in(TreeOccupancy& occupancy) { occupancy_ = &occupancy; }

  void passed(const ScheduleLine& line, const TaskRecord& task) {
    ++audit_.lines_read;
    const TaskTable& table = tasks_.table;
    const std::int32_t user = table.has_details() ? table.details(table.index_of(task)).user : -1;
    const ScheduledTask scheduled{line.id,
                                  exact_seconds(task.ready),
                                  exact_seconds(task.duration),
                                  task.width,
                                  exact_seconds(line.start),
                                  exact_seconds(line.finish),
                                  user};
    audit_.scheduled.push_back(scheduled);
    if (options_.on_passed) options_.on_passed(audit_.scheduled.size() - 1, scheduled, line.processor_ranges);
  }

  void violated(const Violation& violation, const ScheduleLine& line) {
    ++audit_.lines_read;
    LineViolation v;
    v.violation = violation;
    v.message = violation_text(violation);
    if (violation.kind == Violation::Kind::kField) {
      // The id was read when a later field is the one at fault.
      v.violation.task = violation.field.field > 1 ? line.id : 0;
      audit_.violations.push_back(std::move(v));
      return;
    }
    switch (violation.kind) {
      case Violation::Kind::kProcessorAboveM:
      case Violation::Kind::kProcessorBelowZero:
      case Violation::Kind::kOverlap:
        v.processor = violation.processor;
        break;
      default:
        break;
    }
    place_violation(v, line.processor_ranges, tasks_.m, audit_.violations.empty());
    if (audit_.violations.empty() && v.conflict() && *v.conflict() != line.id) {
      find_conflict_ranges(v);
    }
    audit_.violations.push_back(std::move(v));
  }

  // The audit settles the missing tasks itself, once the lines were read.
  void ended_early(std::int64_t, std::int32_t, std::span<const std::uint8_t>) {}

  // Settles the verdict once the lines were read: `named` marks the tasks
  // named by lines that passed.
  void conclude(LinesEnd end, std::span<const std::uint8_t> named) {
    // The tasks that need a line and had none that passed, where they count.
    std::vector<UnplacedTask> unplaced;
    if ((audit_.violations.empty() && end == LinesEnd::kIncomplete) || options_.all) {
      const TaskTable& table = tasks_.table;
      unplaced = unplaced_tasks(
          tasks_, [&](std::int32_t index) { return needs_line(table[index]); },
          [&](std::int32_t index) { return named[index] != 0; },
          [&](std::int32_t index) { return exact_seconds(table[index].ready); });
    }
    settle_audit(audit_, unplaced, end != LinesEnd::kIncomplete, options_.all, std::string(kIncompleteMessage));
  }

 private:
  // The processors of the violation's line that the task it met holds, and
  // when that task runs. The task passed every check, so on a processor it
  // holds no other task overlaps its interval: a probe of that interval
  // answers with the task exactly where it is.
  void find_conflict_ranges(LineViolation& v) {
    const std::int64_t conflict = *v.conflict();
    const auto met = std::find_if(audit_.scheduled.begin(), audit_.scheduled.end(),
                                  [&](const ScheduledTask& scheduled) { return scheduled.id == conflict; });
    if (met == audit_.scheduled.end()) return;
    v.conflict_start = met->start;
    v.conflict_finish = met->finish;
    // The occupancy holds the lines' own whole seconds.
    const auto start = static_cast<std::int32_t>(whole_seconds(met->start));
    const auto finish = static_cast<std::int32_t>(whole_seconds(met->finish));
    std::vector<std::int32_t> held;
    for_each_processor(v.ranges, [&](std::int32_t processor, std::int64_t) {
      if (occupancy_->probe(processor, start, finish) == conflict) {
        held.push_back(processor);
      }
      return true;
    });
    v.conflict_ranges = processor_ranges(held);
  }

  const TaskFile& tasks_;
  Audit& audit_;
  const AuditOptions& options_;
  TreeOccupancy* occupancy_ = nullptr;
};

}  // namespace

std::optional<std::int32_t> LineViolation::task() const {
  if (violation.kind == Violation::Kind::kField && violation.field.field <= 1) return std::nullopt;
  return violation.task;
}

std::optional<std::int64_t> LineViolation::conflict() const {
  if (violation.kind != Violation::Kind::kOverlap) return std::nullopt;
  return violation.conflict;
}

std::optional<ExactTime> LineViolation::ready() const {
  if (violation.kind != Violation::Kind::kBeforeReady) return std::nullopt;
  return violation.ready;
}

std::optional<std::int32_t> LineViolation::bound() const {
  if (violation.kind != Violation::Kind::kProcessorAboveM &&
      violation.kind != Violation::Kind::kProcessorBelowZero) {
    return std::nullopt;
  }
  return violation.bound;
}

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed: return "passed";
    case Verdict::kViolation: return "violation";
    case Verdict::kIncomplete: return "incomplete";
    case Verdict::kError: return "error";
  }
  return "error";
}

TimePrecision time_precision(const Audit& audit) {
  bool whole = true;
  const auto test = [&](ExactTime t) { whole = whole && is_whole_second(t); };
  for (const ScheduledTask& task : audit.scheduled) {
    test(task.ready);
    test(task.start);
    test(task.finish);
  }
  for (const LineViolation& line : audit.violations) {
    const Violation& v = line.violation;
    for (const ExactTime t : {v.start, v.finish, v.ready, line.conflict_start, line.conflict_finish}) test(t);
  }
  for (const ExactTime t : audit.unstarted_ready) test(t);
  return whole ? TimePrecision::kWholeSeconds : TimePrecision::kMicroseconds;
}

void place_violation(LineViolation& v, std::span<const ProcessorRange> line_processors, std::int32_t highest,
                     bool with_ranges) {
  if (!v.processor && !line_processors.empty()) v.processor = line_processors.front().first;
  std::vector<ProcessorRange> existing;
  for (const ProcessorRange& range : line_processors) {
    const ProcessorRange inside{std::max(range.first, 0), std::min(range.last, highest)};
    if (inside.first > inside.last) continue;
    v.lowest = std::min(v.lowest.value_or(inside.first), inside.first);
    v.highest = std::max(v.highest.value_or(inside.last), inside.last);
    if (with_ranges) existing.push_back(inside);
  }
  if (with_ranges) v.ranges = sorted_ranges(existing);
}

void settle_audit(Audit& audit, const std::vector<UnplacedTask>& unplaced, bool complete, bool all,
                  std::string too_few) {
  const bool any_violation = !audit.violations.empty();
  const bool incomplete = !any_violation && !complete && !unplaced.empty();
  if (incomplete || all) {
    for (const UnplacedTask& task : unplaced) {
      audit.unstarted_ready.push_back(task.ready);
      if (incomplete) audit.missing_tasks.push_back(task.id);
    }
  }
  if (any_violation) {
    audit.verdict = Verdict::kViolation;
    audit.message = audit.violations.front().message;
  } else if (incomplete) {
    audit.verdict = Verdict::kIncomplete;
    audit.message = std::move(too_few);
  }
}

Audit unreadable_schedule(const TaskFile& tasks, const ReadError& failure) {
  Audit audit;
  audit.verdict = Verdict::kError;
  audit.message = read_error_text(failure);
  audit.m = tasks.m;
  audit.n = tasks.n;
  return audit;
}

std::string verdict_text(const Audit& audit) {
  std::string text = verdict_name(audit.verdict);
  for (const FormatNote& note : audit.notes) {
    if (!note.verdict_remark.empty()) text += " (" + note.verdict_remark + ")";
  }
  return text;
}

std::optional<TaskFile> read_audited_task_file(LineReader& task_file, std::string_view task_file_name,
                                               std::string& error, TaskCount count) {
  try {
    RefusalSink refusal;  // the warnings, skip lines and summary are left out
    std::optional<TaskFile> tasks =
        read_task_file(task_file, task_file_name, refusal, RecordFields::kWithDetails, count);
    if (!tasks) error = task_file_problem_text(refusal.problem());
    return tasks;
  } catch (const ReadError& failure) {
    error = read_error_text(failure);
    return std::nullopt;
  }
}

namespace {

// Checks the lines of `lines` against `tasks` into `audit`; `pages`
// supplies the occupancy's memory, when anything does. Throws what reading
// the lines meets.
template <class Lines>
void check_into(Audit& audit, const TaskFile& tasks, Lines& lines, PageSupply* pages,
                const AuditOptions& options) {
  CollectingSink sink(tasks, audit, options);
  // With `all`, a line that fails enters nothing, so the lines after it
  // are checked against the lines that passed.
  auto check = [&](auto& checker) {
    sink.look_up_in(checker.occupancy());
    const LinesEnd end = checker.check_lines(lines, options.all, options.progress);
    sink.conclude(end, checker.named_span());
  };
  if (options.all) {
    LineChecker<TreeOccupancy, CollectingSink, Entry::kAfterWholeLine> checker(tasks, sink, pages);
    check(checker);
  } else {
    LineChecker<TreeOccupancy, CollectingSink> checker(tasks, sink, pages);
    check(checker);
  }
}

}  // namespace

Audit audit_schedule(const TaskFile& tasks, LineReader& schedule_file, const AuditOptions& options) {
  Audit audit;
  audit.m = tasks.m;
  audit.n = tasks.n;
  try {
    ScheduleLines lines(schedule_file, tasks.n, options.threading);
    check_into(audit, tasks, lines, lines.pages(), options);
  } catch (const ReadError& error) {
    audit.verdict = Verdict::kError;
    audit.message = read_error_text(error);
  }
  return audit;
}

Audit audit_rows(const TaskFile& tasks, const ScheduleRows& rows, const AuditOptions& options) {
  Audit audit;
  audit.m = tasks.m;
  audit.n = tasks.n;
  ScheduleRowLines lines(rows, options.threading.read_again);
  // For as many processors as a large file's lines hold, the tree's memory
  // is touched ahead by a thread of its own, as for that file.
  const ThreadOptions& threading = options.threading;
  PageSupply pages(PageSupply::kAhead, threading.threads_unavailable);
  const std::uint64_t bytes_per_processor = 4;  // about, in a file's text
  if (threading.threads && rows.all_processors().size() * bytes_per_processor >= threading.threshold) {
    pages.start();
  }
  check_into(audit, tasks, lines, &pages, options);
  return audit;
}

Audit audit_readers(LineReader& task_file, LineReader& schedule_file,
                    std::string_view task_file_name, const AuditOptions& options) {
  std::string error;
  const std::optional<TaskFile> tasks = read_audited_task_file(task_file, task_file_name, error);
  if (!tasks) {
    Audit audit;
    audit.verdict = Verdict::kError;
    audit.message = error;
    return audit;
  }
  task_file.close();
  if (options.on_task_file) options.on_task_file(*tasks);
  return audit_schedule(*tasks, schedule_file, options);
}

Audit audit_files(const std::string& task_path, const std::string& schedule_path,
                  const AuditOptions& options) {
  LineReader task_file;
  LineReader schedule_file;
  // Both files are opened before either is read, the task file first.
  for (const auto& [reader, path] : {std::pair{&task_file, &task_path},
                                     std::pair{&schedule_file, &schedule_path}}) {
    if (!reader->open(*path)) {
      Audit audit;
      audit.verdict = Verdict::kError;
      audit.message = read_error_text(ReadError{*path});
      return audit;
    }
  }
  if (options.progress != nullptr) options.progress->watch(schedule_file);
  return audit_readers(task_file, schedule_file, task_path, options);
}

}  // namespace tessivo
