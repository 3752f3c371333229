#include "schedule/violation.h"

namespace tessivo {

void write_violation(Report& out, const Violation& v) {
  using Kind = Violation::Kind;
  switch (v.kind) {
    case Kind::kNone:
      break;
    case Kind::kField:
      report_field_problem(out, InputFile::kSchedule, v.line, v.field.field, v.field.problem);
      break;
    case Kind::kIdAboveN:
      out << "task " << v.task
          << " has identifier greater than the number of records/jobs, exiting\n";
      break;
    case Kind::kNoRecord:
      out << "task " << v.task << " has no record in the task file, exiting\n";
      break;
    case Kind::kNamedTwice:
      out << "task " << v.task << " is scheduled more than once, exiting\n";
      break;
    case Kind::kBeforeReady:
      out << "task " << v.task << " started @ " << v.start << "which is before its ready time "
          << v.ready << "\n";
      break;
    case Kind::kWrongDuration:
      out << "task " << v.task << " processed for " << std::int64_t{v.finish} - v.start
          << " which is different than required processing time " << v.duration << "\n";
      break;
    case Kind::kProcessorAboveM:
      out << "\n task " << v.task << " executed on processor " << v.processor
          << " which is bigger than MaxProcs " << v.m << " \n";
      break;
    case Kind::kProcessorBelowZero:
      out << "\n task " << v.task << " executed on processor " << v.processor
          << " which is less than 0 \n";
      break;
    case Kind::kOverlap:
      out << "\n task " << v.task << " overlaps on processor " << v.processor << " with task "
          << v.conflict << " in interval [" << v.start << "," << v.finish << "] \n";
      break;
    case Kind::kProcessorCount:
      out << "task " << v.task << " got " << v.count << " processors while required " << v.width
          << "\n";
      break;
  }
}

Violation line_violation(Violation::Kind kind, const ScheduleLine& line, const TaskFile& tasks,
                         std::int32_t index) {
  Violation v;
  v.kind = kind;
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
