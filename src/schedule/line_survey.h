#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "memory/page_supply.h"
#include "occupancy/conflict.h"
#include "occupancy/entered_intervals.h"
#include "schedule/schedule_line.h"
#include "schedule/violation.h"
#include "task_file/task_table.h"

namespace tessivo {

// What a LineChecker uses to survey lines that left time order: each line
// checked alone, its own rules only (the same checks in the same order, its
// processors against nothing), its interval kept when it passed. The first
// line that overlaps another is then found in order of start
// (first_overlapping_line), and the lines are read again (line_checker.h).

// An occupancy that conflicts with nothing and keeps what each line that
// passed would enter.
class RecordingOccupancy {
 public:
  explicit RecordingOccupancy(PageSupply*) {}

  // The interval of the line `number` comes next; what it enters is kept
  // once it passed.
  void begin_line(std::int64_t number, const ScheduleLine& line) {
    entered_.open(number, line.id, line.start, line.finish);
  }
  void end_line(bool passed) {
    if (passed) {
      entered_.close();
    } else {
      entered_.drop_open();
    }
  }

  std::int64_t insert_range(std::int32_t, std::int32_t first, std::int32_t last, std::int32_t,
                            std::int32_t, Conflict& conflict) {
    conflict = kNoConflict;
    entered_.add(first, last);
    return std::int64_t{last} - first + 1;
  }
  Conflict insert(std::int32_t task, std::int32_t processor, std::int32_t start, std::int32_t finish) {
    Conflict conflict = kNoConflict;
    insert_range(task, processor, processor, start, finish, conflict);
    return conflict;
  }
  Conflict probe(std::int32_t, std::int32_t, std::int32_t) { return kNoConflict; }

  EnteredIntervals& entered() { return entered_; }

 private:
  EnteredIntervals entered_;
};

// What a survey found: the line of the first that fails its own rules, if
// one does, and how many lines it read.
struct Surveyed {
  std::optional<std::int64_t> failure;
  std::int64_t lines = 0;
};

// Told nothing: the survey stops at the first line that fails.
class SurveySink {
 public:
  void passed(const ScheduleLine&, const TaskRecord&) {}
  void violated(const Violation&, const ScheduleLine&) {}
  void ended_early(std::int64_t, std::int32_t, std::span<const std::uint8_t>) {}
};

}  // namespace tessivo
