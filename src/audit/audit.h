#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/format_notes.h"
#include "audit/interval_set.h"
#include "io/exact_time.h"
#include "io/line_reader.h"
#include "io/progress.h"
#include "schedule/schedule_lines.h"
#include "schedule/schedule_rows.h"
#include "schedule/violation.h"
#include "task_file/task_file.h"

namespace tessivo {

// A schedule line that passed every check: a task as it ran.
struct ScheduledTask {
  std::int32_t id;
  ExactTime ready;     // from the task's record
  ExactTime duration;  // finish - start: the record's processing time, or what a job killed ran
  std::int32_t width;  // from the task's record: the processors it had
  ExactTime start;
  ExactTime finish;
  std::int32_t user = -1;  // from the task's record (its user id), -1 when unknown

  bool operator==(const ScheduledTask&) const = default;
};

// How an audit ends, in the order of precedence.
enum class Verdict : std::uint8_t {
  kPassed,      // what tessivo passes
  kViolation,   // at least one line failed a check
  kIncomplete,  // the schedule ended early without naming every task that needs a line
  kError,       // a file cannot be read, or the task file is refused
};

const char* verdict_name(Verdict verdict);

// A schedule line that failed a check: the violation as the checker found
// it, its message, and where a chart draws it.
struct LineViolation {
  // For kField, `task` holds the line's id when a later field was at fault
  // (the id was read), and is not meaningful otherwise.
  Violation violation;
  std::string message;  // tessivo's message, without the white space around it
  // Where the check failed, or for a check of the whole line its first
  // processor; none for a line without processors.
  std::optional<std::int32_t> processor;
  // The line's processors that exist (0 to m): the lowest and the highest,
  // and for the first violation all of them as sorted ranges.
  std::optional<std::int32_t> lowest;
  std::optional<std::int32_t> highest;
  std::vector<ProcessorRange> ranges;
  // For the first violation, an overlap with an earlier line: the processors
  // of the line the task met holds, and when it runs.
  std::vector<ProcessorRange> conflict_ranges;
  ExactTime conflict_start = 0;
  ExactTime conflict_finish = 0;

  Violation::Kind kind() const { return violation.kind; }
  std::int64_t line() const { return violation.line; }  // from 1
  bool has_fields() const { return violation.kind != Violation::Kind::kField; }
  // The line's id, when it could be read.
  std::optional<std::int32_t> task() const;
  // The interval the line asked for (0 for kField).
  ExactTime start() const { return has_fields() ? violation.start : 0; }
  ExactTime finish() const { return has_fields() ? violation.finish : 0; }
  // kOverlap: the task met.
  std::optional<std::int64_t> conflict() const;
  // kBeforeReady: the ready time.
  std::optional<ExactTime> ready() const;
  // A processor out of range: the bound it broke (m, or 0).
  std::optional<std::int32_t> bound() const;

  bool operator==(const LineViolation&) const = default;
};

// The structured keys of a violation, after its line, task, message and
// kind: those that apply to its kind, in the order the JSON document and
// Python give them. `time(key, t)` for an ExactTime (none: null), `whole(key, value)` for a number.
template <class Time, class Whole>
void for_each_violation_key(const LineViolation& line, Time time, Whole whole) {
  const Violation& v = line.violation;
  if (line.has_fields()) {
    time("start", std::optional<ExactTime>(v.start));
    time("finish", std::optional<ExactTime>(v.finish));
  }
  if (violation_has_record(v.kind)) {
    time("ready", std::optional<ExactTime>(v.ready));
    time("duration", v.duration);
    whole("width", std::int64_t{v.width});
  }
  switch (v.kind) {
    case Violation::Kind::kProcessorAboveM:
    case Violation::Kind::kProcessorBelowZero:
      whole("processor", std::int64_t{v.processor});
      whole("position", v.position);
      break;
    case Violation::Kind::kOverlap:
      whole("processor", std::int64_t{v.processor});
      whole("position", v.position);
      whole("other_task", v.conflict);
      break;
    case Violation::Kind::kProcessorCount:
    case Violation::Kind::kOversubscribed:
      whole("count", v.count);
      break;
    default:
      break;
  }
}

// What an audit finds.
struct Audit {
  Verdict verdict = Verdict::kPassed;
  // The first violation, the error, or the summary of the incomplete report.
  std::optional<std::string> message;
  std::vector<LineViolation> violations;  // all of them, or the first one
  std::vector<std::int32_t> missing_tasks;  // for kIncomplete: every id that needs a line and had none
  // The ready times of the tasks that need a line and never started, once
  // every line was read (an incomplete schedule, or any with `all`).
  std::vector<ExactTime> unstarted_ready;
  std::optional<std::int32_t> m;  // as the task file settles them, once it was read
  std::optional<std::int32_t> n;
  std::int64_t lines_read = 0;
  std::vector<ScheduledTask> scheduled;  // the lines that passed, in schedule order
  // What the schedule's format adds (none for tessivo's own format).
  std::vector<FormatNote> notes;

  // tessivo's exit status on the same files.
  int exit_status() const { return verdict == Verdict::kPassed ? 0 : 1; }

  bool operator==(const Audit&) const = default;
};

// Places a violation's line where a chart draws it: its processors clipped
// to those that exist (0 to `highest`), the lowest and the highest of them,
// with `with_ranges` (the first violation) all of them as sorted ranges,
// and, when the check did not name the processor at fault, the line's
// first processor.
void place_violation(LineViolation& v, std::span<const ProcessorRange> line_processors, std::int32_t highest,
                     bool with_ranges);

// A task that needed a line (or row) of a schedule and had none that
// passed, with its ready time.
struct UnplacedTask {
  std::int32_t id;
  ExactTime ready;
};

// The tasks that needed a line (or row) and had none that passed: each id
// from 0 to n whose record `needs(index)` one, by the format's rule, and is
// not `placed(index)`, in increasing id, with `ready(index)`.
template <class Needs, class Placed, class Ready>
std::vector<UnplacedTask> unplaced_tasks(const TaskFile& tasks, Needs needs, Placed placed, Ready ready) {
  std::vector<UnplacedTask> unplaced;
  tasks.table.for_each_id(tasks.n, [&](IdEntry entry) {
    if (needs(entry.index) && !placed(entry.index)) unplaced.push_back({entry.id, ready(entry.index)});
  });
  return unplaced;
}

// Settles the verdict of an audit, of every schedule format, once its
// violations are in audit.violations in order of line: a violation makes
// the verdict, with the first one's message; else, when tasks had no line
// or row that passed (`unplaced`, in increasing id) and the schedule is not
// `complete`, it is incomplete, `too_few` its message and those tasks its
// missing ones. Their ready times are kept for an incomplete schedule, and
// with `all`. (`unplaced` may be left empty where neither can be.)
void settle_audit(Audit& audit, const std::vector<UnplacedTask>& unplaced, bool complete, bool all,
                  std::string too_few);

// The audit of a schedule file that could not be read to its end: the
// error alone, against the trace `tasks`.
Audit unreadable_schedule(const TaskFile& tasks, const ReadError& failure);

// How precisely the documents that draw the audit write its times: in whole
// seconds when every time it holds is one (those of the lines that passed,
// of its violations, the ready times of the tasks never started), else in
// microseconds.
TimePrecision time_precision(const Audit& audit);

// The verdict as the summaries write it: its name, and the remarks of the
// format's notes: "passed (2 jobs rejected)".
std::string verdict_text(const Audit& audit);

struct AuditOptions {
  // Go on after a violation: every line tessivo would read is checked, and a
  // line that fails enters nothing and names nothing.
  bool all = false;
  Progress* progress = nullptr;
  ThreadOptions threading;
  // Called for each line that passed, in schedule order, with its index
  // among the scheduled tasks and its processors (as the line lists them, in ranges of
  // consecutive numbers).
  std::function<void(std::size_t, const ScheduledTask&, const std::vector<ProcessorRange>&)> on_passed;
  // Called once the task file was read, before the first schedule line.
  std::function<void(const TaskFile&)> on_task_file;
  FormatOptions formats;
};

// Checks a schedule against a task file with tessivo's checks and reading
// rules, and collects what the analysis needs. Without `all` the verdict,
// the first violation and the early end are tessivo's.
Audit audit_files(const std::string& task_path, const std::string& schedule_path,
                  const AuditOptions& options);

// The same on two open readers. `task_file_name` is for messages.
Audit audit_readers(LineReader& task_file, LineReader& schedule_file,
                    std::string_view task_file_name, const AuditOptions& options);

// Reads a task file as the audit does: the TaskFile, or nothing with
// `error` set to the audit's message (a refused header, a read failure).
// `task_file_name` is for messages; `count` says where n comes from.
std::optional<TaskFile> read_audited_task_file(LineReader& task_file, std::string_view task_file_name,
                                               std::string& error,
                                               TaskCount count = TaskCount::kHeader);

// Checks the schedule of an open reader against a task file already read.
// Several audits may run at once on one TaskFile: it is only read.
Audit audit_schedule(const TaskFile& tasks, LineReader& schedule_file, const AuditOptions& options);

// The same for a schedule given as rows (settled): row k is line k + 1.
Audit audit_rows(const TaskFile& tasks, const ScheduleRows& rows, const AuditOptions& options);

}  // namespace tessivo
