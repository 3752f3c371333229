#include "schedule/violation.h"

#include "io/string_output.h"

namespace tessivo {

namespace {

// Writes the text of a violation's message, without its frame.
template <TextOutput Out>
void write_violation_text(Out& out, const Violation& v) {
  using Kind = Violation::Kind;
  switch (v.kind) {
    case Kind::kNone:
      break;
    case Kind::kField:
      write_field_problem(out, InputFile::kSchedule, v.line, v.field.field, v.field.problem);
      break;
    case Kind::kIdAboveN:
      out << "task " << v.task
          << " has identifier greater than the number of records/jobs, exiting";
      break;
    case Kind::kNoRecord:
      out << "task " << v.task << " has no record in the task file, exiting";
      break;
    case Kind::kNamedTwice:
      out << "task " << v.task << " is scheduled more than once, exiting";
      break;
    case Kind::kBeforeReady:
      out << "task " << v.task << " started @ " << v.start << "which is before its ready time "
          << v.ready;
      break;
    case Kind::kWrongDuration:
      out << "task " << v.task << " processed for " << std::int64_t{v.finish} - v.start
          << " which is different than required processing time " << v.duration;
      break;
    case Kind::kProcessorAboveM:
      out << "task " << v.task << " executed on processor " << v.processor
          << " which is bigger than MaxProcs " << v.bound;
      break;
    case Kind::kProcessorBelowZero:
      out << "task " << v.task << " executed on processor " << v.processor
          << " which is less than " << v.bound;
      break;
    case Kind::kOverlap:
      out << "task " << v.task << " overlaps on processor " << v.processor << " with task "
          << v.conflict << " in interval [" << v.start << "," << v.finish << "]";
      break;
    case Kind::kProcessorCount:
      out << "task " << v.task << " got " << v.count << " processors while required " << v.width;
      break;
    case Kind::kOversubscribed:
      out << "task " << v.task << " started @ " << v.start << " when " << v.count
          << " processors were busy";
      break;
  }
}

// The processor and overlap messages interrupt the open echo line, so they
// begin on a line of their own, and keep the space before their line end.
bool interrupts_echo(Violation::Kind kind) {
  return kind == Violation::Kind::kProcessorAboveM ||
         kind == Violation::Kind::kProcessorBelowZero || kind == Violation::Kind::kOverlap;
}

}  // namespace

void write_violation(Report& out, const Violation& violation) {
  if (violation.kind == Violation::Kind::kNone) return;
  const bool interrupts = interrupts_echo(violation.kind);
  if (interrupts) out << "\n ";
  write_violation_text(out, violation);
  out << (interrupts ? " \n" : "\n");
}

std::string violation_text(const Violation& violation) {
  return string_of([&](StringOutput& out) { write_violation_text(out, violation); });
}

const char* violation_kind_name(Violation::Kind kind) {
  switch (kind) {
    case Violation::Kind::kNone: return "none";
    case Violation::Kind::kField: return "field";
    case Violation::Kind::kIdAboveN: return "id_above_task_count";
    case Violation::Kind::kNoRecord: return "no_record";
    case Violation::Kind::kNamedTwice: return "named_twice";
    case Violation::Kind::kBeforeReady: return "before_ready";
    case Violation::Kind::kWrongDuration: return "wrong_duration";
    case Violation::Kind::kProcessorAboveM: return "processor_above_range";
    case Violation::Kind::kProcessorBelowZero: return "processor_below_zero";
    case Violation::Kind::kOverlap: return "overlap";
    case Violation::Kind::kProcessorCount: return "processor_count";
    case Violation::Kind::kOversubscribed: return "oversubscribed";
  }
  return "none";
}

bool violation_has_record(Violation::Kind kind) {
  return kind != Violation::Kind::kNone && kind != Violation::Kind::kField &&
         kind != Violation::Kind::kIdAboveN && kind != Violation::Kind::kNoRecord;
}

Violation line_violation(Violation::Kind kind, std::int64_t number, const ScheduleLine& line,
                         const TaskFile& tasks, std::int32_t index) {
  Violation v;
  v.kind = kind;
  v.line = number;
  v.task = line.id;
  v.start = line.start;
  v.finish = line.finish;
  if (index != TaskTable::kNoRecord) {
    const TaskRecord& task = tasks.table[index];
    v.ready = task.ready;
    v.duration = task.duration;
    v.width = task.width;
  }
  return v;
}

}  // namespace tessivo
