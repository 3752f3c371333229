/*
 * Turns a failed schedule check into words: one set of functions builds and prints a Violation,
 * the other returns message fragments for formats that compose their own rows. A caller fills a
 * Violation through line_violation, adds the values its kind needs, and passes it to
 * write_violation for the framed report line or to violation_text for the bare message. In
 * row_text, a caller joins prefix with one fragment. Wording that both sets share comes from the
 * constants and small writers at the top, so an edit there changes both. No state is kept between
 * calls.
 */
#include "schedule/violation.h"

#include <algorithm>

#include "io/string_output.h"

namespace tessivo {

namespace {

// The words of the checks that every schedule format words alike.
constexpr std::string_view kAboveN = "has identifier greater than the number of records/jobs";
constexpr std::string_view kNoRecord = "has no record in the task file";

// " got 3 processors while required 2".
template <TextOutput Out>
void write_count_words(Out& out, std::int64_t count, std::int64_t width) {
  // The leading space lets these words follow "task 12" directly; row_text::processor_count cuts
  // that one character off, so it must stay exactly one.
  out << " got " << count << " processors while required " << width;
}

// " starts @ 9, when 8 processors are busy, more than the 4 of the machine".
template <TextOutput Out>
void write_oversubscribed_words(Out& out, std::string_view start, std::int64_t busy, std::int64_t m) {
  // Takes the start as text because callers write times in different units. The leading space is
  // cut by row_text::oversubscribed, as with the count words.
  out << " starts @ " << start << ", when " << busy << " processors are busy, more than the " << m
      << " of the machine";
}

// Writes the text of a violation's message, without its frame.
template <TextOutput Out>
void write_violation_text(Out& out, const Violation& v) {
  using Kind = Violation::Kind;
  // A new kind needs a case here, since without a default it would fall through the switch and
  // print an empty message.
  switch (v.kind) {
    case Kind::kNone:
      break;
    case Kind::kField:
      write_field_problem(out, InputFile::kSchedule, v.line, v.field.field, v.field.problem);
      break;
    case Kind::kIdAboveN:
      out << "task " << v.task << ' ' << kAboveN << ", exiting";
      break;
    case Kind::kNoRecord:
      out << "task " << v.task << ' ' << kNoRecord << ", exiting";
      break;
    case Kind::kNamedTwice:
      out << "task " << v.task << " is scheduled more than once, exiting";
      break;
    case Kind::kBeforeReady:
      out << "task " << v.task << " started @ " << whole_seconds(v.start) << "which is before its ready time "
          << whole_seconds(v.ready);
      break;
    case Kind::kWrongDuration:
      // The subtraction is done on exact times and only the difference is turned into whole
      // seconds. A task whose record fixes no duration prints 0 here.
      out << "task " << v.task << " processed for " << whole_seconds(v.finish - v.start)
          << " which is different than required processing time " << whole_seconds(v.duration.value_or(0));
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
          << v.conflict << " in interval [" << whole_seconds(v.start) << "," << whole_seconds(v.finish) << "]";
      break;
    case Kind::kProcessorCount:
      out << "task " << v.task;
      // The count is not set by line_violation, so the caller must have stored it; the width comes
      // from the task's record.
      write_count_words(out, v.count, v.width);
      break;
    case Kind::kOversubscribed:  // found in an SWF log, whose message is row_text::oversubscribed()
      out << "task " << v.task;
      // The temporary string lives until the call returns, so viewing it as a string_view is
      // sound. For this kind, count holds the busy processors and bound the machine's size.
      write_oversubscribed_words(out, std::to_string(whole_seconds(v.start)), v.count, v.bound);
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
  // An interrupting message comes out as "\n task 5 overlaps ... \n", any other as "task 5 ...\n".
  if (interrupts) out << "\n ";
  write_violation_text(out, violation);
  out << (interrupts ? " \n" : "\n");
}

// Gives an empty string for kNone, because the writer adds nothing for that kind.
std::string violation_text(const Violation& violation) {
  return string_of([&](StringOutput& out) { write_violation_text(out, violation); });
}

// The returned pointers are to string literals, so callers may keep them without copying.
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
  // Reached only by a value that is no enumerator.
  return "none";
}

// Lists the kinds without a record, so a newly added kind counts as having one.
// SwfLogCheck::violation indexes the task table when this is true, so a kind found before the id
// is matched to a record must be added to the exclusions.
bool violation_has_record(Violation::Kind kind) {
  return kind != Violation::Kind::kNone && kind != Violation::Kind::kField &&
         kind != Violation::Kind::kIdAboveN && kind != Violation::Kind::kNoRecord;
}

// Processor, position, bound, conflict and count keep their zero defaults for the caller to fill
// in.
Violation line_violation(Violation::Kind kind, std::int64_t number, const ScheduleLine& line,
                         const TaskFile& tasks, std::int32_t index) {
  Violation v;
  v.kind = kind;
  v.line = number;
  v.task = line.id;
  v.start = exact_seconds(line.start);
  v.finish = exact_seconds(line.finish);
  // Without a record the table must not be indexed; ready and width then stay 0 and duration stays
  // empty.
  if (index != TaskTable::kNoRecord) {
    const TaskRecord& task = tasks.table[index];
    v.ready = exact_seconds(task.ready);
    v.duration = exact_seconds(task.duration);
    v.width = task.width;
  }
  return v;
}

namespace row_text {

std::string line_prefix(std::string_view file, std::int64_t line) {
  return string_of([&](StringOutput& out) { out << "line " << line << " of " << file << ": "; });
}

std::string prefix(std::string_view file, std::int64_t line, std::int64_t job) {
  return line_prefix(file, line) + "job " + std::to_string(job) + ' ';
}

std::string id_above_n() { return std::string(kAboveN); }

std::string no_record() { return std::string(kNoRecord); }

std::string named_before(std::int64_t line) { return "is on line " + std::to_string(line) + " too"; }

std::string started_before(std::string_view start, std::string_view submit) {
  return string_of([&](StringOutput& out) {
    out << "started @ " << start << " which is before its submission time " << submit;
  });
}

// Drops the writer's leading space, since prefix already supplies one: " got 3 processors while
// required 2" becomes "got 3 processors while required 2".
std::string processor_count(std::int64_t count, std::int64_t width) {
  std::string text = string_of([&](StringOutput& out) { write_count_words(out, count, width); });
  return text.substr(1);
}

std::string oversubscribed(std::string_view start, std::int64_t busy, std::int64_t m,
                           const std::vector<std::int64_t>& jobs) {
  // Caps the message's length on a machine running many jobs.
  constexpr std::size_t kNamed = 20;
  return string_of([&](StringOutput& out) {
    write_oversubscribed_words(out, start, busy, m);
    out << ": jobs";
    // Names jobs in the order given, so the caller decides which come first; SwfLogCheck sorts
    // them by id.
    for (std::size_t k = 0; k < std::min(kNamed, jobs.size()); ++k) out << ' ' << jobs[k];
    // With 23 jobs the text ends in " and 3 more", with exactly 20 nothing is added. The test also
    // keeps the unsigned subtraction from wrapping.
    if (jobs.size() > kNamed) out << " and " << static_cast<std::int64_t>(jobs.size() - kNamed) << " more";
  }).substr(1);
}

std::string too_few(std::string_view file) { return "too few jobs in " + std::string(file); }

std::string not_in_workload() { return "is not in the workload"; }

std::string finished_before_start(std::string_view finish, std::string_view start) {
  // The views are copied into strings because a std::string cannot be joined to a string_view with
  // +.
  return "finished @ " + std::string(finish) + " which is before its start " + std::string(start);
}

// The caller passes the highest valid number in both cases. With highest 3, a workload reads "not
// below nb_res 4" and a trace "bigger than MaxProcs 3".
std::string processor_beyond(std::int64_t processor, std::int64_t highest, bool workload) {
  return "executed on processor " + std::to_string(processor) +
         (workload ? " which is not below nb_res " + std::to_string(highest + 1)
                   : " which is bigger than MaxProcs " + std::to_string(highest));
}

std::string overlap(std::int64_t processor, std::int64_t job, std::int64_t line, std::string_view start,
                    std::string_view finish) {
  return "overlaps on processor " + std::to_string(processor) + " with job " + std::to_string(job) + " (line " +
         std::to_string(line) + ") in interval [" + std::string(start) + "," + std::string(finish) + "]";
}

// The flag must match the comparison the caller made: exact when any difference fails, otherwise
// when only running longer does.
std::string processed_against_duration(std::string_view ran, std::string_view duration, bool exact) {
  return "processed for " + std::string(ran) + (exact ? " which is different than" : " which is more than") +
         " required processing time " + std::string(duration);
}

std::string processed_against_walltime(std::string_view ran, std::string_view walltime, bool exact) {
  return "processed for " + std::string(ran) + (exact ? " which is different than" : " which is more than") +
         " its walltime " + std::string(walltime);
}

std::string walltime_it_has_not() { return "reached its walltime, which it has not"; }

// Fields are numbered from 1, so SwfLogCheck passes its loop index plus one. The last argument
// supplies this format's own wording for a field that is not a number.
std::string field_problem(int field, FieldProblem problem) {
  return string_of([&](StringOutput& out) { write_field_words(out, field, problem, "is not a whole number"); });
}

// Takes plain integers, as the log's run time is compared for equality with the trace's.
std::string ran_against_run_time(std::int64_t ran, std::int64_t run_time) {
  return "ran for " + std::to_string(ran) + " which is different than its run time " + std::to_string(run_time) +
         " in the task file";
}

}  // namespace row_text

}  // namespace tessivo
