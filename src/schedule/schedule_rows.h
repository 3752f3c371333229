#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "schedule/schedule_line.h"
#include "schedule/schedule_lines.h"

namespace tessivo {

// A schedule given as values rather than text, row k being what line k + 1
// of a schedule file would hold: its id, start, finish, and its processors
// processors[offsets[k]] to processors[offsets[k + 1] - 1], in its order.
// A value that does not fit 32 bits is kept as a problem of its row (the
// field number as a file's line counts it: 1 id, 2 start, 3 finish, 3 + k
// the k-th processor); the value stored in its place is not read.
struct ScheduleRows {
  std::vector<std::int32_t> id;
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> finish;
  std::vector<std::int64_t> offsets{0};  // one more than the rows
  std::vector<std::int32_t> processors;
  // When set, the processors of every row, held elsewhere (a caller's
  // buffer that outlives the rows), in place of `processors`: a large
  // schedule's processors need no copy.
  std::span<const std::int32_t> borrowed_processors;

  std::span<const std::int32_t> all_processors() const {
    return borrowed_processors.data() != nullptr ? borrowed_processors
                                                 : std::span<const std::int32_t>(processors);
  }

  struct OutOfRange {
    std::int64_t row;    // from 0
    std::int64_t field;  // from 1
  };
  // Sorted by row, at most one per row: the leftmost field out of range.
  std::vector<OutOfRange> out_of_range;

  std::int64_t size() const { return static_cast<std::int64_t>(id.size()); }

  // Records that `field` of `row` is out of range, in any order of rows and
  // fields; settle() then keeps the leftmost field of each row.
  void mark_out_of_range(std::int64_t row, std::int64_t field) { out_of_range.push_back({row, field}); }
  // Sorts the problems by row and keeps the first field of each.
  void settle();
};

// The rows of a ScheduleRows as a line checker reads lines: row k is line
// k + 1, and the schedule ends after the last row as a file ends.
class ScheduleRowLines {
 public:
  // `rows` must be settled and outlive the source. Lines out of time order
  // read them again unless `read_again` is off (TESSIVO_ORDER=as-read).
  explicit ScheduleRowLines(const ScheduleRows& rows, bool read_again = true)
      : rows_(rows), read_again_(read_again) {}

  // The next row as a line; false after the last. The line stays valid
  // until the next call.
  bool next(LineRef& ref);

  // The rows once more, from the one that is line `number` on.
  bool can_read_again() const { return read_again_; }
  std::unique_ptr<ScheduleRowLines> again_from(std::int64_t number) const;

 private:
  const ScheduleRows& rows_;
  bool read_again_;
  std::int64_t row_ = 0;
  std::size_t problem_ = 0;  // the next entry of rows_.out_of_range
  ScheduleLine line_;        // reused, so that rows cost no allocation
};

}  // namespace tessivo
