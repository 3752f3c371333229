#pragma once

#include <cstddef>
#include <cstdint>

#include "io/report.h"
#include "schedule/schedule_line.h"
#include "task_file/task_file.h"

namespace tessivo {

// The first check that a schedule line fails, with what its message tells.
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
  };

  Kind kind = Kind::kNone;
  std::int32_t task = 0;  // the line's id (all kinds but kField)
  // kField: the line number and the field with its problem.
  std::int64_t line = 0;
  FieldCheck field{};
  std::int32_t start = 0;
  std::int32_t finish = 0;
  // kBeforeReady, kWrongDuration, kProcessorCount: the record's values.
  std::int32_t ready = 0;
  std::int32_t duration = 0;
  std::int32_t width = 0;
  // The processor kinds and kOverlap: the processor, its place on the line,
  // and the bound m or the task that holds the processor.
  std::int32_t processor = 0;
  std::size_t processor_index = 0;
  std::int32_t m = 0;
  std::int64_t conflict = 0;
  // kProcessorCount: the processors the line named.
  std::int64_t count = 0;

  explicit operator bool() const { return kind != Kind::kNone; }
};

// Writes the message of `violation` exactly as tessivo prints it: the
// processor and overlap messages begin with a line end, since they interrupt
// the echo of the line, and every message ends with one.
void write_violation(Report& out, const Violation& violation);

// The checks of a line before its processors, in their order: the id is not
// above n, has a record, was not named by a line that passed; the start is
// not before the ready time; finish - start is the processing time. `named`
// holds the marks of the tasks named so far, by record index. Returns the
// first failure, or kNone; `index` is set to the task's record index once it
// is known.
[[gnu::always_inline]] inline Violation::Kind check_line_head(const ScheduleLine& line,
                                                              const TaskFile& tasks,
                                                              const std::uint8_t* named,
                                                              std::int32_t& index) {
  if (line.id > tasks.n) return Violation::Kind::kIdAboveN;
  index = tasks.table.find(line.id);
  if (index == TaskTable::kNoRecord) return Violation::Kind::kNoRecord;
  if (named[index]) return Violation::Kind::kNamedTwice;
  const TaskRecord& task = tasks.table[index];
  if (task.ready > line.start) return Violation::Kind::kBeforeReady;
  if (std::int64_t{line.start} + task.duration != line.finish) {
    return Violation::Kind::kWrongDuration;
  }
  return Violation::Kind::kNone;
}

// A violation of `kind` by a line whose fields were read: its id, start and
// finish, and the values of its task's record when `index` designates one.
// The processor kinds and the count are completed by the caller.
Violation line_violation(Violation::Kind kind, const ScheduleLine& line, const TaskFile& tasks,
                         std::int32_t index);

}  // namespace tessivo
