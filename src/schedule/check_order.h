#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "schedule/schedule_line.h"
#include "schedule/violation.h"
#include "task_file/task_file.h"

namespace tessivo {

// The checks of one row of a schedule, in their one order, for every format
// tessivo reads a schedule in (its own lines, rows given as values, a Batsim
// jobs.csv, an SWF log):
//
//   1. the id is not above n (where the format bounds ids by n);
//   2. the id has a record;
//   3. no row named the task before;
//   4. (a row may settle its task without a start, as a rejected job's
//      does; no other check then applies);
//   5. the start is not before the ready time;
//   6. the time the row ran is what its record (or its final state) asks;
//   7. each processor, in the row's order, exists (first_missing_processor);
//   8. the row names as many processors as the task's width;
//   9. no two rows hold a processor at once: tested as the rows come (with
//      each processor in step 7) or, once every row was read, in order of
//      start.
//
// What differs between formats is a policy of the format, given to
// check_row_head as `Format`:
//   bool bounds_ids()                      step 1 applies (against an SWF
//                                          trace; a Batsim workload names its
//                                          jobs freely)
//   static constexpr bool kMaySettle       step 4 applies
//   static constexpr bool kOrderedTimesFirst
//                                          a finish before the start fails
//                                          step 6 before step 5 is tested
//                                          (a format whose rows state both
//                                          times says so in its own words)
//   bool named_before(index, row)          step 3; a format that counts a row
//                                          as naming its task whether or not
//                                          it passes marks it here
//   bool settles(row)                      step 4 (with kMaySettle)
//   ready(index), slack()                  step 5: the row fails when its
//                                          start is below ready - slack
//   bool ran_as_asked(row, index)          step 6
// and a row has `id`, `start` and `finish`, in the format's time unit.

// How the checks of a row before its processors ended.
struct RowHead {
  Violation::Kind failed = Violation::Kind::kNone;  // the first check failed, if any
  bool settled = false;                             // step 4: the row settled its task
  std::int32_t index = TaskTable::kNoRecord;        // the task's record, once found
  bool reversed = false;                            // kWrongDuration: its finish is before its start
};

// Steps 1 to 6 of a row.
template <class Format, class Row>
[[gnu::always_inline]] inline RowHead check_row_head(Format& format, const Row& row, const TaskFile& tasks) {
  RowHead head;
  using Kind = Violation::Kind;
  if (format.bounds_ids() && row.id > tasks.n) return {Kind::kIdAboveN};
  head.index = tasks.table.find(row.id);
  if (head.index == TaskTable::kNoRecord) return {Kind::kNoRecord};
  if (format.named_before(head.index, row)) return {Kind::kNamedTwice, false, head.index};
  if constexpr (Format::kMaySettle) {
    if (format.settles(row)) return {Kind::kNone, true, head.index};
  }
  if constexpr (Format::kOrderedTimesFirst) {
    if (row.finish < row.start) return {Kind::kWrongDuration, false, head.index, true};
  }
  if (row.start < format.ready(head.index) - format.slack()) return {Kind::kBeforeReady, false, head.index};
  if (!format.ran_as_asked(row, head.index)) return {Kind::kWrongDuration, false, head.index};
  return head;
}

// Step 7 for one range of a row's processors: the first processor of the
// range that does not exist (none exists below 0, nor above `highest`), or
// none. With `highest` below 0 no processor exists.
[[gnu::always_inline]] inline std::optional<std::int32_t> first_missing_processor(ProcessorRange range,
                                                                                  std::int32_t highest) {
  const bool starts_inside = highest >= 0 && range.first >= 0 && range.first <= highest;
  if (!starts_inside) return range.first;
  if (range.last > highest) return highest + 1;
  return std::nullopt;
}

// Whether a task needs a line of tessivo's own format: one of processing
// time 0 holds no processor and needs none.
inline bool needs_line(const TaskRecord& task) { return task.duration != 0; }

// The line of the row that first named each task, by record index, for a
// format whose rows name their task whether they pass or not (a jobs.csv,
// an SWF log): its step 3.
class FirstRows {
 public:
  explicit FirstRows(std::size_t records) : line_(records, 0) {}
  // Whether a row named the task before; if not, the row on `line` does now.
  bool named_before(std::int32_t index, std::int64_t line) {
    std::int64_t& first = line_[static_cast<std::size_t>(index)];
    if (first != 0) return true;
    first = line;
    return false;
  }
  std::int64_t line_of(std::int32_t index) const { return line_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<std::int64_t> line_;  // 0: no row yet
};

// The kind of a processor that does not exist.
inline Violation::Kind missing_processor_kind(std::int32_t processor, std::int32_t highest) {
  return processor > highest ? Violation::Kind::kProcessorAboveM : Violation::Kind::kProcessorBelowZero;
}

}  // namespace tessivo
