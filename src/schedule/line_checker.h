#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io/progress.h"
#include "memory/page_supply.h"
#include "memory/large_tables.h"
#include "occupancy/conflict.h"
#include "occupancy/entered_intervals.h"
#include "occupancy/processor_table.h"
#include "schedule/check_order.h"
#include "schedule/line_survey.h"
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
//
// Lines in time order on every processor cost the TreeOccupancy its dense
// table alone. The first line that would leave time order is found before
// anything of it is told (its start is below the largest so far, and a
// processor of it holds a later interval), and where the lines can be read
// again (a file, rows) the check takes another way from there, which costs
// what lines in time order cost:
//   1. a survey: each line from there on checked alone, its own rules only,
//      in line order (another LineChecker, whose occupancy only records),
//      up to the first that fails them;
//   2. among the intervals of the lines before that one, the first line
//      that overlaps an earlier one, found in order of start
//      (first_overlapping_line); the first failure is the earlier of the two;
//   3. the lines read again from there and checked as ever, told to the
//      same sink, the lines before the first failure trusted to meet no
//      interval. The failing line meets an occupancy of what decides its
//      answers (enter_deciding), so its message names what the lines in line
//      order would; to go on after it (keep_going), the occupancy takes every
//      interval before it, in order of start, and the check goes on as from
//      the start.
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
    return check_from(lines, 0, keep_going, progress);
  }

  // Checks one line and tells the sink; true when it passed.
  [[gnu::always_inline]] bool check(const LineRef& ref) { return check_line<false>(ref) == Outcome::kPassed; }

  // The busy intervals of the lines entered so far.
  Occupancy& occupancy() { return occupancy_; }
  // The marks of the tasks named by lines that passed, by record index.
  std::span<const std::uint8_t> named_span() const { return {named_.data(), named_.size()}; }

  // Takes up where `other` is: its marks of the tasks named and its largest
  // id named.
  template <class OtherChecker>
  void continue_from(const OtherChecker& other) {
    named_.assign(other.named_span().begin(), other.named_span().end());
    last_scheduled_ = other.last_scheduled();
  }
  std::int32_t last_scheduled() const { return last_scheduled_; }

  // Surveys the line `first`, then those of `lines`, `count` in all, each
  // alone. What reading meets ends the survey there: the second reading
  // meets it at the same line.
  template <class Lines>
  Surveyed survey(const LineRef& first, Lines& lines, std::int64_t count) {
    Surveyed surveyed{std::nullopt, 1};
    if (!check(first)) {
      surveyed.failure = first.number;
      return surveyed;
    }
    LineRef ref;
    try {
      for (; surveyed.lines < count && lines.next(ref); ++surveyed.lines) {
        if (!check(ref)) {
          surveyed.failure = ref.number;
          ++surveyed.lines;
          return surveyed;
        }
      }
    } catch (const ReadError&) {
    }
    return surveyed;
  }

 private:
  enum class Outcome : std::uint8_t { kPassed, kFailed, kLeavesTimeOrder };


  // The check of lines from the (read + 1)-th on. Where a line leaves time
  // order, the lines are read again from it (read_out_of_order), and the
  // check goes on with those: the lines read before are let go.
  template <class Lines>
  LinesEnd check_from(Lines& first_lines, std::int64_t read, bool keep_going, Progress* progress) {
    Lines* lines = &first_lines;
    std::unique_ptr<Lines> again;  // the lines read again, once they are
    bool read_again = may_read_again(*lines, keep_going);
    LineRef ref;
    for (; read < tasks_.n; ++read) {
      if (progress != nullptr) progress->lines_read(read);
      if (!lines->next(ref)) {
        // Fewer lines than n can still name every task that needs one.
        if (every_task_named()) return LinesEnd::kEarlyEnd;
        sink_.ended_early(read, last_scheduled_, named_span());
        return LinesEnd::kIncomplete;
      }
      if (ref.number == trusted_before_) meet_first_failure(ref);
      Outcome outcome;
      if constexpr (requires(Occupancy& o) { o.would_leave_time_order(0, 0, 0); }) {
        outcome = read_again ? check_line<true>(ref) : check_line<false>(ref);
      } else {
        outcome = check_line<false>(ref);
      }
      if constexpr (requires { lines->again_from(std::int64_t{1}); }) {
        if (outcome == Outcome::kLeavesTimeOrder) {
          again = read_out_of_order(*lines, ref, read);
          lines = again.get();
          read_again = may_read_again(*lines, keep_going);
          --read;  // the line is read again, and checked then
          continue;
        }
      }
      if (deciding_only_) go_on_after_first_failure(*ref.fields, outcome == Outcome::kPassed, keep_going);
      if (outcome == Outcome::kFailed && !keep_going) return LinesEnd::kStopped;
    }
    return LinesEnd::kAllRead;
  }

  // Whether this checker takes another way for lines that leave time order:
  // its occupancy can tell (TreeOccupancy), `lines` can be read again, and
  // the lines surveyed so far stay within four times those of the first
  // survey (a check that goes on after many failures ends in the trees).
  // With `keep_going`, a line that fails must enter nothing.
  template <class Lines>
  bool may_read_again(const Lines& lines, bool keep_going) const {
    if constexpr (requires(Occupancy& o) { o.would_leave_time_order(0, 0, 0); } &&
                  requires { lines.again_from(std::int64_t{1}); }) {
      return lines.can_read_again() && (!keep_going || kEntry == Entry::kAfterWholeLine) &&
             (survey_budget_ < 0 || surveyed_ < survey_budget_);
    } else {
      return false;
    }
  }

  // From the line `ref`, the first to leave time order (the (read + 1)-th
  // line, of which nothing was told yet), the other way: the survey, the
  // first overlap in order of start; then the lines read again from `ref`,
  // which the check goes on with.
  template <class Lines>
  std::unique_ptr<Lines> read_out_of_order(Lines& lines, const LineRef& ref, std::int64_t read) {
    entered_ = EnteredIntervals();
    if constexpr (requires(Occupancy& o, EnteredIntervals& e) { o.hand_over(e); }) {
      occupancy_.hand_over(entered_);
    }
    SurveySink quiet;
    LineChecker<RecordingOccupancy, SurveySink> survey(tasks_, quiet, nullptr);
    survey.continue_from(*this);
    std::swap(survey.occupancy().entered(), entered_);
    // Room for as many lines as may come (memory is taken only as they do),
    // up to a bound that a header's n cannot push into the gigabytes.
    survey.occupancy().entered().reserve(
        std::min<std::size_t>(static_cast<std::size_t>(tasks_.n - read), std::size_t{1} << 22) +
        survey.occupancy().entered().intervals().size());
    const Surveyed surveyed = survey.survey(ref, lines, tasks_.n - read);
    std::swap(survey.occupancy().entered(), entered_);
    if (survey_budget_ < 0) survey_budget_ = 4 * surveyed.lines;
    surveyed_ += surveyed.lines;
    bool threads = true;
    bool threads_unavailable = false;
    if constexpr (requires { lines.thread_options(); }) {
      threads = lines.thread_options().threads;
      threads_unavailable = lines.thread_options().threads_unavailable;
    }
    const std::optional<std::int64_t> overlap = first_overlapping_line(entered_, threads, threads_unavailable);
    trusted_before_ = std::min(surveyed.failure.value_or(kNoLine), overlap.value_or(kNoLine));
    return lines.again_from(ref.number);
  }

  // The line of the first failure comes: the occupancy takes what decides
  // its answers (a line whose fields cannot be read fails before its
  // processors: nothing).
  void meet_first_failure(const LineRef& ref) {
    failure_line_ = trusted_before_;
    trusted_before_ = 0;
    deciding_only_ = true;
    if constexpr (requires(Occupancy& o) { o.clear(); }) {
      occupancy_.clear();
      if (ref.check.problem == FieldProblem::kNone) {
        const ScheduleLine& line = *ref.fields;
        enter_deciding(entered_, failure_line_, line.start, line.finish, line.processor_ranges, occupancy_);
      }
    }
  }

  // After the first failure's line, checked against what decided it: to go
  // on after it, the occupancy takes every interval before it in order of
  // start, and the line's own had it passed.
  void go_on_after_first_failure(const ScheduleLine& line, bool passed, bool keep_going) {
    deciding_only_ = false;
    if (!passed && !keep_going) return;
    if constexpr (requires(Occupancy& o) { o.clear(); }) {
      occupancy_.clear();
      enter_in_start_order(entered_, failure_line_, occupancy_);
      if (passed) {
        Conflict conflict = kNoConflict;
        for (const ProcessorRange& range : line.processor_ranges) {
          insert_range(line.id, range.first, range.last, line.start, line.finish, conflict);
        }
      }
      entered_ = EnteredIntervals();
    }
  }

  // Checks one line and tells the sink, unless, with `kMayLeave`, the line
  // would leave time order: then nothing of it is told.
  template <bool kMayLeave>
  [[gnu::always_inline]] Outcome check_line(const LineRef& ref) {
    const ScheduleLine& line = *ref.fields;
    if (ref.check.problem != FieldProblem::kNone) {
      Violation field;
      field.kind = Violation::Kind::kField;
      field.line = ref.number;
      field.field = ref.check;
      return fail(field, line);
    }
    std::int32_t index = TaskTable::kNoRecord;
    const Violation::Kind head = check_head(line, index);
    const TaskRecord* task = head == Violation::Kind::kNone ? &tasks_.table[index] : nullptr;
    // A line before the first failure, read again, meets nothing.
    const bool trusted = ref.number < trusted_before_;
    if constexpr (kMayLeave) {
      // In time order while its start is not below any so far; else its
      // processors tell.
      if (task != nullptr && task->duration != 0 && !trusted && !deciding_only_ && line.start < latest_start_ &&
          leaves_time_order(line)) {
        return Outcome::kLeavesTimeOrder;
      }
    }
    if (line.id > last_scheduled_) last_scheduled_ = line.id;
    if (task == nullptr) return fail(line_violation(head, ref.number, line, tasks_, index), line);
    if constexpr (requires { sink_.head_passed(line); }) sink_.head_passed(line);
    if constexpr (requires { occupancy_.begin_line(ref.number, line); }) occupancy_.begin_line(ref.number, line);
    if (task->duration != 0) latest_start_ = std::max(latest_start_, line.start);
    ProcessorFailure failure = check_processors(line, ref.number, *task, trusted);
    if (failure.kind == Violation::Kind::kNone) {
      if (task->width != line.processor_count) {
        failure.kind = Violation::Kind::kProcessorCount;
      } else if (kEntry == Entry::kAfterWholeLine && task->duration != 0 && !trusted) {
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
      if constexpr (requires { occupancy_.end_line(false); }) occupancy_.end_line(false);
      return fail(v, line);
    }
    if constexpr (requires { occupancy_.end_line(true); }) occupancy_.end_line(true);
    named_[index] = 1;
    sink_.passed(line, *task);
    return Outcome::kPassed;
  }

  // Whether a processor of `line` that exists holds an interval that begins
  // after the line's start.
  bool leaves_time_order(const ScheduleLine& line)
    requires requires(Occupancy& o) { o.would_leave_time_order(0, 0, 0); }
  {
    for (const ProcessorRange& range : line.processor_ranges) {
      const std::int32_t first = std::max<std::int32_t>(range.first, 0);
      const std::int32_t last = std::min(range.last, tasks_.m);
      if (first <= last && occupancy_.would_leave_time_order(first, last, line.start)) return true;
    }
    return false;
  }

  // Tells the sink of a violation; the line did not pass.
  Outcome fail(const Violation& violation, const ScheduleLine& line) {
    sink_.violated(violation, line);
    return Outcome::kFailed;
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
                                                           const TaskRecord& task, bool trusted) {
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
      if (starts_inside && task.duration != 0 && !trusted) {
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

  static constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::max();

  const TaskFile& tasks_;
  Occupancy occupancy_;
  Sink& sink_;
  LargeVector<std::uint8_t> named_;  // by record index
  std::int32_t last_scheduled_ = -1;  // the largest id named so far
  // The latest start of a line that entered or tested its processors.
  std::int32_t latest_start_ = std::numeric_limits<std::int32_t>::min();
  // Once lines were read out of time order: the lines before this one,
  // read again, meet no interval (kNoLine: none fails); it meets what
  // decides it (deciding_only_), from the intervals the survey kept. Then
  // it is failure_line_.
  std::int64_t trusted_before_ = 0;
  std::int64_t failure_line_ = 0;
  bool deciding_only_ = false;
  EnteredIntervals entered_;
  // The lines surveyed so far, and how many may be (set by the first
  // survey; -1 before it).
  std::int64_t surveyed_ = 0;
  std::int64_t survey_budget_ = -1;
  // Entering after the whole line, for lines that may name a processor
  // twice: the line that last named it.
  ProcessorTable<std::int64_t> last_line_on_;
};

}  // namespace tessivo
