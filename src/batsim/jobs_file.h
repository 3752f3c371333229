#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule_line.h"

namespace tessivo {

// Batsim's jobs.csv, a schedule as the simulator writes it: a header row
// naming the columns (in any order, as versions differ), then a row per job
// in the order the jobs completed. Times are decimal seconds, read to the
// microsecond; the processors are an interval set ("1-3 5 7").

// Whether `first_line` is the header of a jobs.csv: its first field is
// job_id. A schedule in tessivo's format begins with a number.
bool is_jobs_csv_header(std::string_view first_line);

// Where the columns a check needs stand in the header, from 0; kAbsent for
// a column the file does not have.
struct JobsColumns {
  static constexpr int kAbsent = -1;
  int job_id = kAbsent;
  int workload_name = kAbsent;
  int starting_time = kAbsent;
  int finish_time = kAbsent;     // else starting_time + execution_time
  int execution_time = kAbsent;
  int resources = kAbsent;       // allocated_resources, or allocated_processors in older files
  const char* resources_name = "allocated_resources";
  int final_state = kAbsent;     // else success (older files)
  int success = kAbsent;
};

// The columns of the header row `header` (a byte-order mark before it is
// skipped); nothing, with the message in
// `error`, when a column a check needs is missing.
std::optional<JobsColumns> jobs_columns(std::string_view header, std::string& error);

// How a job ended, from final_state, or from success where there is none.
enum class JobState : std::uint8_t {
  kCompleted,        // COMPLETED_SUCCESSFULLY, or success 1
  kWalltimeReached,  // COMPLETED_WALLTIME_REACHED: killed at its walltime
  kKilled,           // COMPLETED_KILLED, or success 0 with times
  kFailed,           // COMPLETED_FAILED
  kRejected,         // REJECTED, or success 0 without times: never ran
};

// One row of a jobs.csv, read. The processors are ranges in the order the
// row lists them, in a list shared by the rows.
struct JobsRow {
  std::int64_t line = 0;  // in the file, from 1 (the header is line 1)
  std::int32_t id = 0;
  JobState state = JobState::kCompleted;
  std::int64_t start = 0;   // microseconds (not for kRejected)
  std::int64_t finish = 0;
  std::uint32_t first_range = 0;  // its ranges: [first_range, first_range + range_count)
  std::uint32_t range_count = 0;
  std::int64_t processor_count = 0;
};

// What is wrong with a field of a row, if anything.
struct JobsFieldProblem {
  enum class Kind : std::uint8_t {
    kNone,
    kMissing,      // the row ends before it, or it is empty where a value is needed
    kNotNumber,    // not a decimal number
    kOutOfRange,   // a number beyond what the field holds
    kNotIntervalSet,
    kNotFinalState,
  };
  Kind kind = Kind::kNone;
  const char* field = "";  // the column's name
  bool id_read = false;    // the row's id was read: the problem is in a later field
};

// "field starting_time is not a number": the problem's text, after "line L
// of the jobs file: ".
std::string jobs_field_problem_text(const JobsFieldProblem& problem);

// Splits and reads the rows of a jobs.csv.
class JobsRowReader {
 public:
  explicit JobsRowReader(const JobsColumns& columns) : columns_(columns) {}

  // Splits `text` into its fields; false when it has no field at all (an
  // empty line).
  bool split(std::string_view text);
  // The row's workload_name, or an empty name where the file has no such column.
  std::string_view workload() const;
  // Reads the row split last into `row`, its processor ranges appended to
  // `ranges`. Returns the first field at fault, if any.
  JobsFieldProblem read(JobsRow& row, std::vector<ProcessorRange>& ranges) const;

 private:
  std::string_view field(int column) const;

  JobsColumns columns_;
  std::vector<std::string_view> fields_;
  std::deque<std::string> unquoted_;  // fields whose quotes held doubled quotes
};

}  // namespace tessivo
