#include "analysis/audit.h"

#include <algorithm>

#include "analysis/interval_set.h"
#include "checker_run.h"
#include "memory/large_tables.h"
#include "occupancy/processor_table.h"
#include "occupancy/tree_occupancy.h"
#include "schedule/schedule_line.h"
#include "schedule/schedule_lines.h"
#include "schedule/violation.h"
#include "task_file/task_file.h"

namespace tessivo {

namespace {

// `text` without the spaces and line ends around it.
std::string trimmed(std::string_view text) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\n'; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The last message of a report kept in memory: its last line.
std::string last_message(const Report& report) {
  std::string_view text = report.text();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t cut = text.rfind('\n');
  return trimmed(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

std::string message_of(const Violation& violation) {
  Report out;
  write_violation(out, violation);
  out.flush();
  return trimmed(out.text());
}

std::string message_of(const ReadError& error) {
  Report out;
  report_read_error(out, error);
  out.flush();
  return trimmed(out.text());
}

// Whether runs of processors, in their order, never name a number twice:
// true when they come in increasing order, as most lines list them.
bool strictly_increasing(const std::vector<ProcessorRun>& runs) {
  for (std::size_t k = 1; k < runs.size(); ++k) {
    if (runs[k].first <= runs[k - 1].last) return false;
  }
  return true;
}

// The schedule lines, one after another, against one task file.
class LineAuditor {
 public:
  LineAuditor(const TaskFile& tasks, Audit& audit, const AuditOptions& options,
              PageSupply* pages)
      : tasks_(tasks),
        audit_(audit),
        options_(options),
        occupancy_(pages),
        named_(static_cast<std::size_t>(tasks.table.size()), 0) {}

  // Reads and checks lines until n of them were read, a violation stops the
  // audit, or the file ends (or holds an empty line).
  void run(ScheduleLines& lines) {
    LineRef ref;
    while (audit_.lines_read < tasks_.n) {
      if (options_.progress != nullptr) options_.progress->lines_read(audit_.lines_read);
      if (!lines.next(ref)) {
        ended_early_ = true;
        return;
      }
      ++audit_.lines_read;
      const ScheduleLine& line = *ref.fields;
      const std::int64_t number = ref.number;
      Violation violation;
      std::int32_t index = TaskTable::kNoRecord;
      const FieldCheck check = ref.check;
      if (check.problem != FieldProblem::kNone) {
        violation.kind = Violation::Kind::kField;
        violation.line = number;
        violation.field = check;
      } else {
        violation = check_line(line, number, index);
      }
      if (violation) {
        record(line, violation, number, check);
        if (!options_.all) return;
        continue;
      }
      enter(line, index);
    }
  }

  // Keeps a violation of `line`, with where a chart draws it.
  void record(const ScheduleLine& line, const Violation& violation, std::int64_t number,
              const FieldCheck& check) {
    LineViolation v;
    v.line = number;
    v.message = message_of(violation);
    v.kind = violation.kind;
    if (violation.kind == Violation::Kind::kField) {
      if (check.field > 1) v.task = line.id;
      audit_.violations.push_back(std::move(v));
      return;
    }
    v.task = line.id;
    v.start = line.start;
    v.finish = line.finish;
    const std::vector<ProcessorRun>& runs = line.processor_runs;
    switch (violation.kind) {
      case Violation::Kind::kProcessorAboveM:
      case Violation::Kind::kProcessorBelowZero:
        v.bound = violation.kind == Violation::Kind::kProcessorAboveM ? tasks_.m : 0;
        v.processor = violation.processor;
        break;
      case Violation::Kind::kOverlap:
        v.conflict = violation.conflict;
        v.processor = violation.processor;
        break;
      case Violation::Kind::kBeforeReady:
        v.ready = violation.ready;
        [[fallthrough]];
      default:
        if (!runs.empty()) v.processor = runs.front().first;
        break;
    }
    // The processors that exist (0 to m): where a chart draws the line.
    std::vector<ProcessorRun> existing;
    for (const ProcessorRun& run : runs) {
      const ProcessorRun inside{std::max(run.first, 0), std::min(run.last, tasks_.m)};
      if (inside.first > inside.last) continue;
      v.lowest = std::min(v.lowest.value_or(inside.first), inside.first);
      v.highest = std::max(v.highest.value_or(inside.last), inside.last);
      if (audit_.violations.empty()) existing.push_back(inside);
    }
    v.runs = canonical_runs(existing);
    if (audit_.violations.empty() && v.conflict && *v.conflict != line.id) {
      find_conflict_runs(v);
    }
    audit_.violations.push_back(std::move(v));
  }

  // Settles the verdict once the lines were read.
  void conclude() {
    const bool incomplete = audit_.violations.empty() && ended_early_;
    if (incomplete || options_.all) {
      tasks_.table.for_each_id(tasks_.n, [&](IdEntry entry) {
        const TaskRecord& task = tasks_.table[entry.index];
        if (task.duration == 0 || named_[entry.index]) return;
        audit_.unstarted_ready.push_back(task.ready);
        if (incomplete) audit_.missing_tasks.push_back(entry.id);
      });
    }
    if (!audit_.violations.empty()) {
      audit_.verdict = Verdict::kViolation;
      audit_.message = audit_.violations.front().message;
    } else if (!audit_.missing_tasks.empty()) {
      audit_.verdict = Verdict::kIncomplete;
      audit_.message = "too  few tasks in the schedule file";
    }
  }

 private:
  // tessivo's checks of a line, in its order, entering nothing: every
  // processor is probed, and a processor named twice on a line meets the
  // line's own task, as it would once the first was entered.
  Violation check_line(const ScheduleLine& line, std::int64_t number, std::int32_t& index) {
    const Violation::Kind head = check_line_head(line, tasks_, named_.data(), index);
    if (head != Violation::Kind::kNone) return line_violation(head, line, tasks_, index);
    Violation v = line_violation(Violation::Kind::kNone, line, tasks_, index);
    const TaskRecord& task = tasks_.table[index];
    const bool may_repeat = !strictly_increasing(line.processor_runs);
    const std::int32_t m = tasks_.m;
    for_each_processor(line.processor_runs, [&](std::int32_t processor, std::int64_t k) {
      v.processor = processor;
      v.processor_index = static_cast<std::size_t>(k);
      if (processor > m || processor < 0) {
        v.kind = processor > m ? Violation::Kind::kProcessorAboveM
                               : Violation::Kind::kProcessorBelowZero;
        v.m = m;
        return false;
      }
      if (task.duration == 0) return true;  // a task of time 0 occupies nothing
      Conflict conflict;
      if (may_repeat && last_line_on_[processor] == number) {
        conflict = line.id;
      } else {
        conflict = occupancy_.probe(processor, line.start, line.finish);
        if (may_repeat) last_line_on_[processor] = number;
      }
      if (conflict != kNoConflict) {
        v.kind = Violation::Kind::kOverlap;
        v.conflict = conflict;
        return false;
      }
      return true;
    });
    if (v) return v;
    if (task.width != line.processor_count) {
      v.kind = Violation::Kind::kProcessorCount;
      v.count = line.processor_count;
    }
    return v;
  }

  // The processors of the violation's line that the task it met holds, and
  // when that task runs. The task passed every check, so on a processor it
  // holds no other task overlaps its interval: a probe of that interval
  // answers with the task exactly where it is.
  void find_conflict_runs(LineViolation& v) {
    const auto met = std::find_if(audit_.runs.begin(), audit_.runs.end(),
                                  [&](const TaskRun& run) { return run.id == *v.conflict; });
    if (met == audit_.runs.end()) return;
    v.conflict_start = met->start;
    v.conflict_finish = met->finish;
    std::vector<std::int32_t> held;
    for_each_processor(v.runs, [&](std::int32_t processor, std::int64_t) {
      if (occupancy_.probe(processor, met->start, met->finish) == *v.conflict) {
        held.push_back(processor);
      }
      return true;
    });
    v.conflict_runs = processor_runs(held);
  }

  // A line that passed: its intervals enter the occupancy and its task is
  // named.
  void enter(const ScheduleLine& line, std::int32_t index) {
    const TaskRecord& task = tasks_.table[index];
    if (task.duration != 0) {
      // Every processor was probed: none conflicts.
      Conflict conflict = kNoConflict;
      for (const ProcessorRun& r : line.processor_runs) {
        occupancy_.insert_run(line.id, r.first, r.last, line.start, line.finish, conflict);
      }
    }
    named_[index] = 1;
    const TaskRun run{line.id, task.ready, task.duration, task.width, line.start, line.finish};
    audit_.runs.push_back(run);
    if (options_.on_passed) options_.on_passed(audit_.runs.size() - 1, run, line.processor_runs);
  }

  const TaskFile& tasks_;
  Audit& audit_;
  const AuditOptions& options_;
  TreeOccupancy occupancy_;
  LargeVector<std::uint8_t> named_;  // by record index
  // For lines that may name a processor twice: the line that last named it.
  ProcessorTable<std::int64_t> last_line_on_;
  bool ended_early_ = false;
};

}  // namespace

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed: return "passed";
    case Verdict::kViolation: return "violation";
    case Verdict::kIncomplete: return "incomplete";
    case Verdict::kError: return "error";
  }
  return "error";
}

Audit audit_readers(LineReader& task_file, LineReader& schedule_file,
                    std::string_view task_file_name, const AuditOptions& options) {
  Audit audit;
  std::optional<TaskFile> tasks;
  try {
    Report messages;  // warnings, skip lines and the summary: the last line is a failure's
    tasks = read_task_file(task_file, task_file_name, messages);
    messages.flush();
    if (!tasks) {
      audit.verdict = Verdict::kError;
      audit.message = last_message(messages);
      return audit;
    }
  } catch (const ReadError& error) {
    audit.verdict = Verdict::kError;
    audit.message = message_of(error);
    return audit;
  }
  task_file.close();
  audit.m = tasks->m;
  audit.n = tasks->n;
  if (options.on_task_file) options.on_task_file(*tasks);
  try {
    ScheduleLines lines(schedule_file, tasks->n, options.threading);
    LineAuditor auditor(*tasks, audit, options, lines.pages());
    auditor.run(lines);
    auditor.conclude();
  } catch (const ReadError& error) {
    audit.verdict = Verdict::kError;
    audit.message = message_of(error);
    return audit;
  }
  return audit;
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
      audit.message = message_of(ReadError{*path});
      return audit;
    }
  }
  return audit_readers(task_file, schedule_file, task_path, options);
}

}  // namespace tessivo
