#include "analysis/audit.h"

#include <algorithm>

#include "analysis/interval_set.h"
#include "checker_run.h"
#include "memory/large_tables.h"
#include "occupancy/processor_table.h"
#include "occupancy/tree_occupancy.h"
#include "schedule/schedule_line.h"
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

bool strictly_increasing(const std::vector<std::int32_t>& numbers) {
  return std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) ==
         numbers.end();
}

// The schedule lines, one after another, against one task file.
class LineAuditor {
 public:
  LineAuditor(const TaskFile& tasks, Audit& audit, const AuditOptions& options)
      : tasks_(tasks),
        audit_(audit),
        options_(options),
        named_(static_cast<std::size_t>(tasks.table.size()), 0) {}

  // Reads and checks lines until n of them were read, a violation stops the
  // audit, or the file ends (or holds an empty line).
  void run(LineReader& schedule_file) {
    while (audit_.lines_read < tasks_.n) {
      if (options_.progress != nullptr) options_.progress->lines_read(audit_.lines_read);
      const std::string_view text = schedule_file.next_or_empty();
      if (text.empty()) {
        ended_early_ = true;
        return;
      }
      ++audit_.lines_read;
      const std::int64_t number = schedule_file.line_number();
      Violation violation;
      std::int32_t index = TaskTable::kNoRecord;
      const FieldCheck check = parse_schedule_line(text, line_);
      if (check.problem != FieldProblem::kNone) {
        violation.kind = Violation::Kind::kField;
        violation.line = number;
        violation.field = check;
      } else {
        violation = check_line(number, index);
      }
      if (violation) {
        record(violation, number, check);
        if (!options_.all) return;
        continue;
      }
      enter(index);
    }
  }

  // Keeps a violation of the line in line_, with where a chart draws it.
  void record(const Violation& violation, std::int64_t number, const FieldCheck& check) {
    LineViolation v;
    v.line = number;
    v.message = message_of(violation);
    v.kind = violation.kind;
    if (violation.kind == Violation::Kind::kField) {
      if (check.field > 1) v.task = line_.id;
      audit_.violations.push_back(std::move(v));
      return;
    }
    v.task = line_.id;
    v.start = line_.start;
    v.finish = line_.finish;
    const std::vector<std::int32_t>& processors = line_.processors;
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
        if (!processors.empty()) v.processor = processors.front();
        break;
    }
    std::vector<std::int32_t> existing;
    for (const std::int32_t processor : processors) {
      if (processor < 0 || processor > tasks_.m) continue;
      v.lowest = std::min(v.lowest.value_or(processor), processor);
      v.highest = std::max(v.highest.value_or(processor), processor);
      if (audit_.violations.empty()) existing.push_back(processor);
    }
    v.runs = processor_runs(existing);
    audit_.violations.push_back(std::move(v));
  }

  // Settles the verdict once the lines were read.
  void conclude() {
    if (!audit_.violations.empty()) {
      audit_.verdict = Verdict::kViolation;
      audit_.message = audit_.violations.front().message;
      return;
    }
    if (!ended_early_) return;
    tasks_.table.for_each_id(tasks_.n, [&](IdEntry entry) {
      if (tasks_.table[entry.index].duration != 0 && !named_[entry.index]) {
        audit_.missing_tasks.push_back(entry.id);
      }
    });
    if (!audit_.missing_tasks.empty()) {
      audit_.verdict = Verdict::kIncomplete;
      audit_.message = "too  few tasks in the schedule file";
    }
  }

 private:
  // tessivo's checks of the line in line_, in its order, entering nothing:
  // every processor is probed, and a processor named twice on a line meets
  // the line's own task, as it would once the first was entered.
  Violation check_line(std::int64_t number, std::int32_t& index) {
    const Violation::Kind head = check_line_head(line_, tasks_, named_.data(), index);
    if (head != Violation::Kind::kNone) return line_violation(head, line_, tasks_, index);
    Violation v = line_violation(Violation::Kind::kNone, line_, tasks_, index);
    const TaskRecord& task = tasks_.table[index];
    const std::vector<std::int32_t>& processors = line_.processors;
    const bool may_repeat = !strictly_increasing(processors);
    const std::int32_t m = tasks_.m;
    for (std::size_t k = 0; k < processors.size(); ++k) {
      const std::int32_t processor = processors[k];
      v.processor = processor;
      v.processor_index = k;
      if (processor > m || processor < 0) {
        v.kind = processor > m ? Violation::Kind::kProcessorAboveM
                               : Violation::Kind::kProcessorBelowZero;
        v.m = m;
        return v;
      }
      if (task.duration == 0) continue;  // a task of time 0 occupies nothing
      Conflict conflict;
      if (may_repeat && last_line_on_[processor] == number) {
        conflict = line_.id;
      } else {
        conflict = occupancy_.probe(processor, line_.start, line_.finish);
        if (may_repeat) last_line_on_[processor] = number;
      }
      if (conflict != kNoConflict) {
        v.kind = Violation::Kind::kOverlap;
        v.conflict = conflict;
        return v;
      }
    }
    if (task.width != static_cast<std::int64_t>(processors.size())) {
      v.kind = Violation::Kind::kProcessorCount;
      v.count = static_cast<std::int64_t>(processors.size());
    }
    return v;
  }

  // A line that passed: its intervals enter the occupancy and its task is
  // named.
  void enter(std::int32_t index) {
    const TaskRecord& task = tasks_.table[index];
    if (task.duration != 0) {
      for (const std::int32_t processor : line_.processors) {
        occupancy_.insert(line_.id, processor, line_.start, line_.finish);
      }
    }
    named_[index] = 1;
    const TaskRun run{line_.id, task.ready, task.duration, task.width, line_.start, line_.finish};
    audit_.runs.push_back(run);
    if (options_.on_passed) options_.on_passed(audit_.runs.size() - 1, run, line_.processors);
  }

  const TaskFile& tasks_;
  Audit& audit_;
  const AuditOptions& options_;
  TreeOccupancy occupancy_;
  LargeVector<std::uint8_t> named_;  // by record index
  // For lines that may name a processor twice: the line that last named it.
  ProcessorTable<std::int64_t> last_line_on_;
  ScheduleLine line_;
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
  LineAuditor auditor(*tasks, audit, options);
  try {
    auditor.run(schedule_file);
  } catch (const ReadError& error) {
    audit.verdict = Verdict::kError;
    audit.message = message_of(error);
    return audit;
  }
  auditor.conclude();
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
