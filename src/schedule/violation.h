#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/exact_time.h"
#include "io/report.h"
#include "schedule/schedule_line.h"
#include "task_file/task_file.h"

namespace tessivo {

// The first check that a schedule line fails, with everything its message
// and a chart need.
struct Violation {
  enum class Kind : std::uint8_t {
    kNone,
    kField,               // a field is missing, not a number, or out of range
    kIdAboveN,            // the id is above the task count
    kNoRecord,            // no accepted record carries the id
    kNamedTwice,          // a line that passed named the task before
    kBeforeReady,         // the start is before the ready time
    kWrongDuration,       // finish - start is not the processing time
    kProcessorAboveM,     // a processor number above m
    kProcessorBelowZero,  // a negative processor number
    kOverlap,             // the processor is busy with a task at an overlapping time
    kProcessorCount,      // the number of processors is not the width
    kOversubscribed,      // at its start more processors are busy than the machine has
  };

  Kind kind = Kind::kNone;
  std::int64_t line = 0;  // the line's number in the schedule file, from 1
  FieldCheck field{};     // kField: the field and its problem
  // The line's id, and when it started and finished (all kinds but kField).
  std::int32_t task = 0;
  ExactTime start = 0;
  ExactTime finish = 0;
  // The values of the task's record, once the line designates one: its
  // ready time, its processing time (none for a Batsim job whose profile
  // fixes none) and its width.
  ExactTime ready = 0;
  std::optional<ExactTime> duration;
  std::int32_t width = 0;
  // The processor kinds and kOverlap: the processor, its place among the
  // line's processors (from 0), and the bound it broke (m, or 0 for a
  // negative number) or the task that holds it.
  std::int32_t processor = 0;
  std::int64_t position = 0;
  std::int32_t bound = 0;
  std::int64_t conflict = 0;
  // kProcessorCount: the processors the line named; kOversubscribed: the
  // processors busy once it started.
  std::int64_t count = 0;

  explicit operator bool() const { return kind != Kind::kNone; }
  bool operator==(const Violation&) const = default;
};

// The name of a kind in documents (the JSON report, the module):
// "field", "id_above_task_count", "no_record", "named_twice",
// "before_ready", "wrong_duration", "processor_above_range",
// "processor_below_zero", "overlap", "processor_count", "oversubscribed";
// "none" for kNone.
const char* violation_kind_name(Violation::Kind kind);

// Whether a violation of `kind` carries its task's record values (ready,
// duration, width): every kind found once the line's id designates a record.
bool violation_has_record(Violation::Kind kind);

// Writes the message of `violation` exactly as tessivo prints it: the
// processor and overlap messages begin with a line end, since they interrupt
// the echo of the line, and every message ends with one.
void write_violation(Report& out, const Violation& violation);

// The message alone, without the line ends and spaces that frame it in
// tessivo's report: what a list of violations shows.
std::string violation_text(const Violation& violation);

// A violation of `kind` by a line whose fields were read: its number, id,
// start and finish, and the values of its task's record when `index`
// designates one. The processor kinds and the count are completed by the
// caller.
Violation line_violation(Violation::Kind kind, std::int64_t number, const ScheduleLine& line,
                         const TaskFile& tasks, std::int32_t index);

// The messages of the schedule formats other than tessivo's own (a Batsim
// jobs.csv, an SWF log) for the checks they share: a row's message is its
// prefix and the check's words, the same words as tessivo's own messages
// where the check is the same. Times come written in the format's unit.
namespace row_text {
// "line L of FILE: ", FILE as the format names its file ("the jobs file"),
// the start of a message about a field; "line L of FILE: job J " about a job.
std::string line_prefix(std::string_view file, std::int64_t line);
std::string prefix(std::string_view file, std::int64_t line, std::int64_t job);
std::string id_above_n();                   // "has identifier greater than the number of records/jobs"
std::string no_record();                    // "has no record in the task file"
std::string named_before(std::int64_t line);  // "is on line L too"
// "started @ S which is before its submission time R"
std::string started_before(std::string_view start, std::string_view submit);
std::string processor_count(std::int64_t count, std::int64_t width);  // "got N processors while required W"
// "starts @ S, when B processors are busy, more than the M of the machine:
// jobs 2 3 5": the jobs then running, the first twenty named.
std::string oversubscribed(std::string_view start, std::int64_t busy, std::int64_t m,
                           const std::vector<std::int64_t>& jobs);
std::string too_few(std::string_view file);  // "too few jobs in FILE": an incomplete file's message
std::string not_in_workload();               // "is not in the workload"
// "finished @ F which is before its start S"
std::string finished_before_start(std::string_view finish, std::string_view start);
// "executed on processor P which is bigger than MaxProcs M" against an SWF
// trace (processors 0 to M), "... which is not below nb_res N" against a
// workload (processors 0 to N-1).
std::string processor_beyond(std::int64_t processor, std::int64_t highest, bool workload);
// "overlaps on processor P with job J (line L) in interval [S,F]"
std::string overlap(std::int64_t processor, std::int64_t job, std::int64_t line, std::string_view start,
                    std::string_view finish);
// A duration that breaks its rule: "processed for RAN which is different
// than required processing time D" (`exact`, "more than" otherwise), and
// the same against its walltime; "reached its walltime, which it has not";
// an SWF log's "ran for RAN which is different than its run time D in the
// task file".
std::string processed_against_duration(std::string_view ran, std::string_view duration, bool exact);
std::string processed_against_walltime(std::string_view ran, std::string_view walltime, bool exact);
std::string walltime_it_has_not();
std::string ran_against_run_time(std::int64_t ran, std::int64_t run_time);
// A field of an SWF log's record: "field F is missing", "... is out of
// range", "... is not a whole number".
std::string field_problem(int field, FieldProblem problem);
}  // namespace row_text

}  // namespace tessivo
