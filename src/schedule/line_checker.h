#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/progress.h"
#include "memory/page_supply.h"
#include "memory/large_tables.h"
#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"
#include "schedule/check_order.h"
#include "schedule/schedule_line.h"
#include "schedule/schedule_lines.h"
#include "schedule/violation.h"
#include "task_file/task_file.h"

namespace tessivo {

// How the lines of a schedule ended.
enum class LinesEnd : std::uint8_t {
  kAllRead,     // n lines were read
  kEarlyEnd,    // the file ended (or held an empty line) after every task that needs a line had one
  kIncomplete,  // the file ended before that
  kStopped,     // a violation stopped the check
};

// What a line checker tells its sink (see LineChecker):
//   head_passed(line)      (optional) the checks before the processors
//                          passed: the processors are checked next;
//   passed(line, task)     the line passed every check: its intervals are
//                          entered and its task is named;
//   violated(v, line)      the first check the line failed; `line` holds
//                          the fields read, complete unless v.kind is kField;
//   ended_early(read, last_scheduled, named)
//                          the schedule ended before n lines were read and
//                          without naming every task that needs a line:
//                          `read` lines were read, the largest id they
//                          named, and the marks of the tasks named, by
//                          record index.
template <class Sink>
concept LineSink = requires(Sink& sink, const ScheduleLine& line, const TaskRecord& task,
                            const Violation& violation, std::span<const std::uint8_t> named) {
  sink.passed(line, task);
  sink.violated(violation, line);
  sink.ended_early(std::int64_t{0}, std::int32_t{0}, named);
};

// When a line's processors enter the occupancy.
enum class Entry : std::uint8_t {
  kAsTested,        // each as it passes: the fastest, and the same first violation
  kAfterWholeLine,  // once every check of the line passed: a line that fails enters nothing
};

// The checks of schedule lines, in the one order of every schedule format
// (check_order.h), with tessivo's policy: ids up to n, the exact processing
// time, and each processor in the line's order not above m nor below 0 and
// free from start to finish as it is tested (a processor named twice meets
// the line's own task). A task of processing time 0 occupies no processor.
//
// The checker owns the processors' busy intervals, in an `Occupancy`
// (TreeOccupancy, or the plain ListOccupancy that defines its answers; held
// by value, which keeps it at a fixed place for the compiler on the hot
// path), the marks of the tasks named and the largest id named. The entry
// order is a template parameter, so that tessivo's checks carry no trace of
// the other.
template <class Occupancy, LineSink Sink, Entry kEntry = Entry::kAsTested>
class LineChecker {
 public:
  // `pages` supplies the occupancy's memory, when it takes it from one.
  LineChecker(const TaskFile& tasks, Sink& sink, PageSupply* pages)
      : tasks_(tasks),
        occupancy_(pages),
        sink_(sink),
        named_(static_cast<std::size_t>(tasks.table.size()), 0) {}

  // Checks the lines of `lines` until n were read, the file ends (or holds
  // an empty line), or, unless `keep_going`, the first violation. `lines` is
  // any source with `bool next(LineRef&)`: the lines of a file
  // (ScheduleLines), or rows given as values (ScheduleRowLines).
  template <class Lines>
  LinesEnd check_lines(Lines& lines, bool keep_going, Progress* progress) {
    LineRef ref;
    for (std::int64_t read = 0; read < tasks_.n; ++read) {
      if (progress != nullptr) progress->lines_read(read);
      if (!lines.next(ref)) {
        // Fewer lines than n can still name every task that needs one.
        if (every_task_named()) return LinesEnd::kEarlyEnd;
        sink_.ended_early(read, last_scheduled_, named_span());
        return LinesEnd::kIncomplete;
      }
      if (!check(ref) && !keep_going) return LinesEnd::kStopped;
    }
    return LinesEnd::kAllRead;
  }

  // Checks one line and tells the sink; true when it passed.
  [[gnu::always_inline]] bool check(const LineRef& ref) {
    const ScheduleLine& line = *ref.fields;
    if (ref.check.problem != FieldProblem::kNone) {
      Violation field;
      field.kind = Violation::Kind::kField;
      field.line = ref.number;
      field.field = ref.check;
      return fail(field, line);
    }
    if (line.id > last_scheduled_) last_scheduled_ = line.id;
    std::int32_t index = TaskTable::kNoRecord;
    const Violation::Kind head = check_head(line, index);
    if (head != Violation::Kind::kNone) {
      return fail(line_violation(head, ref.number, line, tasks_, index), line);
    }
    if constexpr (requires { sink_.head_passed(line); }) sink_.head_passed(line);
    const TaskRecord& task = tasks_.table[index];
    ProcessorFailure failure = check_processors(line, ref.number, task);
    if (failure.kind == Violation::Kind::kNone) {
      if (task.width != line.processor_count) {
        failure.kind = Violation::Kind::kProcessorCount;
      } else if (kEntry == Entry::kAfterWholeLine && task.duration != 0) {
        enter(line);
      }
    }
    if (failure.kind != Violation::Kind::kNone) {
      Violation v = line_violation(failure.kind, ref.number, line, tasks_, index);
      v.processor = failure.processor;
      v.position = failure.position;
      v.bound = failure.kind == Violation::Kind::kProcessorAboveM ? tasks_.m : 0;
      v.conflict = failure.conflict;
      v.count = line.processor_count;
      return fail(v, line);
    }
    named_[index] = 1;
    sink_.passed(line, task);
    return true;
  }

  // The busy intervals of the lines entered so far.
  Occupancy& occupancy() { return occupancy_; }
  // The marks of the tasks named by lines that passed, by record index.
  std::span<const std::uint8_t> named_span() const { return {named_.data(), named_.size()}; }

 private:
  // Tells the sink of a violation; the line did not pass.
  bool fail(const Violation& violation, const ScheduleLine& line) {
    sink_.violated(violation, line);
    return false;
  }

  // What tessivo's own lines decide in the one check order (check_order.h):
  // ids up to n, no task named twice by lines that passed, no slack before
  // the ready time, and the exact processing time.
  struct OwnLines {
    const TaskFile& tasks;
    const LargeVector<std::uint8_t>& named;
    static constexpr bool kMaySettle = false;
    static constexpr bool kOrderedTimesFirst = false;
    static constexpr bool bounds_ids() { return true; }
    bool named_before(std::int32_t index, const ScheduleLine&) const { return named[index] != 0; }
    std::int32_t ready(std::int32_t index) const { return tasks.table[index].ready; }
    static constexpr std::int32_t slack() { return 0; }
    bool ran_as_asked(const ScheduleLine& line, std::int32_t index) const {
      return std::int64_t{line.start} + tasks.table[index].duration == line.finish;
    }
  };

  // The checks of a line before its processors, in their order. Returns the
  // first failure, or kNone; `index` is the task's record index once known.
  [[gnu::always_inline]] Violation::Kind check_head(const ScheduleLine& line,
                                                    std::int32_t& index) const {
    OwnLines own{tasks_, named_};
    const RowHead head = check_row_head(own, line, tasks_);
    index = head.index;
    return head.failed;
  }

  // Where the processor checks of a line failed, if they did.
  struct ProcessorFailure {
    Violation::Kind kind = Violation::Kind::kNone;
    std::int32_t processor = 0;  // the processor at fault
    std::int64_t position = 0;   // its place among the line's processors
    Conflict conflict = 0;       // kOverlap: the task met
  };

  // The processor checks, range by range: the processors of a range that exist (0
  // to m) come first, tested against the occupancy (entered as they pass,
  // or only probed); the first that does not exist, if any, fails once they
  // were tested.
  [[gnu::always_inline]] ProcessorFailure check_processors(const ScheduleLine& line,
                                                           std::int64_t number,
                                                           const TaskRecord& task) {
    const std::int32_t m = tasks_.m;
    // A line that lists its processors in increasing order names none twice.
    bool may_repeat = false;
    if constexpr (kEntry == Entry::kAfterWholeLine) {
      may_repeat = !strictly_increasing(line.processor_ranges);
    }
    std::int64_t k = 0;  // processors tested so far
    for (const ProcessorRange& range : line.processor_ranges) {
      const std::optional<std::int32_t> missing = first_missing_processor(range, m);
      const bool starts_inside = !missing || *missing != range.first;
      const std::int32_t inside_last = missing && starts_inside ? *missing - 1 : range.last;
      if (starts_inside && task.duration != 0) {
        Conflict conflict = kNoConflict;
        std::int64_t passed = 0;
        if constexpr (kEntry == Entry::kAfterWholeLine) {
          passed = probe_range(line.id, range.first, inside_last, line.start, line.finish, number,
                             may_repeat, conflict);
        } else {
          passed = insert_range(line.id, range.first, inside_last, line.start, line.finish, conflict);
        }
        if (conflict != kNoConflict) {
          return {Violation::Kind::kOverlap, static_cast<std::int32_t>(range.first + passed),
                  k + passed, conflict};
        }
      }
      if (missing) {
        return {missing_processor_kind(*missing, m), *missing, k + (std::int64_t{*missing} - range.first)};
      }
      k += std::int64_t{range.last} - range.first + 1;
    }
    return {};
  }

  // Enters task `id` on processors first to last in turn, up to the first
  // conflict, through the occupancy's own walk of a range where it has one.
  // Returns how many were entered; `conflict` is the owner met at the next.
  [[gnu::always_inline]] std::int64_t insert_range(std::int32_t id, std::int32_t first,
                                                 std::int32_t last, std::int32_t start,
                                                 std::int32_t finish, Conflict& conflict) {
    if constexpr (requires { occupancy_.insert_range(id, first, last, start, finish, conflict); }) {
      return occupancy_.insert_range(id, first, last, start, finish, conflict);
    } else {
      for (std::int64_t p = first; p <= last; ++p) {
        conflict = occupancy_.insert(id, static_cast<std::int32_t>(p), start, finish);
        if (conflict != kNoConflict) return p - first;
      }
      return std::int64_t{last} - first + 1;
    }
  }

  // The same answers as insert_range, entering nothing: a processor that the
  // line `number` named before meets the line's own task, as it would once
  // entered.
  std::int64_t probe_range(std::int32_t id, std::int32_t first, std::int32_t last,
                         std::int32_t start, std::int32_t finish, std::int64_t number,
                         bool may_repeat, Conflict& conflict) {
    for (std::int64_t p = first; p <= last; ++p) {
      const auto processor = static_cast<std::int32_t>(p);
      if (may_repeat && last_line_on_[processor] == number) {
        conflict = id;
      } else {
        conflict = occupancy_.probe(processor, start, finish);
        if (may_repeat) last_line_on_[processor] = number;
      }
      if (conflict != kNoConflict) return p - first;
    }
    return std::int64_t{last} - first + 1;
  }

  // Enters a line whose processors were all probed: none conflicts.
  void enter(const ScheduleLine& line) {
    Conflict conflict = kNoConflict;
    for (const ProcessorRange& range : line.processor_ranges) {
      insert_range(line.id, range.first, range.last, line.start, line.finish, conflict);
    }
  }

  static bool strictly_increasing(const std::vector<ProcessorRange>& ranges) {
    for (std::size_t k = 1; k < ranges.size(); ++k) {
      if (ranges[k].first <= ranges[k - 1].last) return false;
    }
    return true;
  }

  // Whether every task that needs a schedule line has had one: each id from
  // 0 to n with a record whose processing time is not 0. Ids above n can
  // never be scheduled, and a task of processing time 0 needs no processor.
  bool every_task_named() const {
    bool all = true;
    tasks_.table.for_each_id(tasks_.n, [&](IdEntry entry) {
      if (needs_line(tasks_.table[entry.index]) && !named_[entry.index]) all = false;
    });
    return all;
  }

  const TaskFile& tasks_;
  Occupancy occupancy_;
  Sink& sink_;
  LargeVector<std::uint8_t> named_;  // by record index
  std::int32_t last_scheduled_ = -1;  // the largest id named so far
  // Entering after the whole line, for lines that may name a processor
  // twice: the line that last named it.
  ProcessorTable<std::int64_t> last_line_on_;
};

}  // namespace tessivo
