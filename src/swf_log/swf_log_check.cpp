#include "swf_log/swf_log_check.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>
#include <vector>

#include "io/byte_order_mark.h"
#include "schedule/check_order.h"

namespace tessivo {

namespace {

using Kind = Violation::Kind;

// The fields of a record the check reads: job number, submit time, wait
// time, run time and processor count (fields 1 to 5).
constexpr int kFieldsRead = 5;
// A field beyond this many seconds (or processors), 10^12 as in the
// jobs.csv, is out of range: a start (submit + wait) or finish is then
// held exactly in microseconds.
constexpr std::int64_t kLargestField = 1'000'000'000'000;

// One record of the log that places a job.
struct LogRecord {
  std::int64_t line = 0;
  std::int64_t id = 0;
  std::int32_t index = 0;  // its task's record index in the trace
  std::int64_t start = 0;
  std::int64_t finish = 0;
  std::int32_t width = 0;
};

// How messages name the file.
constexpr std::string_view kSwfLog = "the SWF log";

// Processors free at an instant, as ranges of consecutive numbers, so that a
// job takes the lowest-numbered ones and gives them back in few steps. The
// baselines' FreeProcessors (baseline/free_processors.h) hands out the same
// processors one by one; the pages want a log's jobs as ranges, and a wide
// job is then one step instead of one per processor.
class FreeRanges {
 public:
  explicit FreeRanges(std::int32_t m) {
    if (m > 0) free_.insert({0, m - 1});
  }

  // Takes the `count` lowest free processors, appending their ranges; there
  // are as many free.
  void take(std::int64_t count, std::vector<ProcessorRange>& ranges) {
    while (count > 0 && !free_.empty()) {
      auto lowest = free_.begin();
      const ProcessorRange range = *lowest;
      free_.erase(lowest);
      const std::int64_t size = std::int64_t{range.last} - range.first + 1;
      if (size > count) {
        const auto last = static_cast<std::int32_t>(range.first + count - 1);
        ranges.push_back({range.first, last});
        free_.insert({last + 1, range.last});
        return;
      }
      ranges.push_back(range);
      count -= size;
    }
  }

  // Gives `range` back, joined to the free ranges next to it.
  void give(ProcessorRange range) {
    auto after = free_.lower_bound(range);
    if (after != free_.end() && after->first == range.last + 1) {
      range.last = after->last;
      after = free_.erase(after);
    }
    if (after != free_.begin()) {
      const auto before = std::prev(after);
      if (before->last + 1 == range.first) {
        range.first = before->first;
        free_.erase(before);
      }
    }
    free_.insert(range);
  }

 private:
  struct ByFirst {
    bool operator()(const ProcessorRange& a, const ProcessorRange& b) const { return a.first < b.first; }
  };
  std::set<ProcessorRange, ByFirst> free_;
};

class SwfLogCheck {
 public:
  SwfLogCheck(const TaskFile& tasks, const AuditOptions& options, Audit& audit)
      : tasks_(tasks), options_(options), audit_(audit),
        first_rows_(static_cast<std::size_t>(tasks.table.size())) {}

  // Reads every record, checking each alone.
  void read_records(LineReader& file) {
    std::string_view text;
    while (file.next(text)) {
      if (file.line_number() == 1) text = without_byte_order_mark(text);
      const std::size_t begin = text.find_first_not_of(" \t\r");
      if (begin == std::string_view::npos || text[begin] == ';') continue;  // blank, or a comment
      check_record(text.substr(begin), file.line_number());
    }
  }

  // Takes the records that passed in order of start, counting the
  // processors busy, and places each job on the lowest free ones.
  void check_machine() {
    std::vector<std::size_t> order(passed_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return passed_[a].start < passed_[b].start; });
    placed_.assign(passed_.size(), {0, 0});
    failed_.assign(passed_.size(), 0);
    std::set<std::pair<std::int64_t, std::size_t>> running;  // finish, record
    FreeRanges free(tasks_.m);
    std::int64_t busy = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
      const std::size_t k = order[place];
      const LogRecord& record = passed_[k];
      while (!running.empty() && running.begin()->first <= record.start) {
        const std::size_t done = running.begin()->second;
        running.erase(running.begin());
        busy -= passed_[done].width;
        for (std::uint32_t r = 0; r < placed_[done].second; ++r) free.give(ranges_[placed_[done].first + r]);
      }
      if (busy + record.width > tasks_.m) {
        std::vector<std::int64_t> jobs;
        for (const auto& [finish, each] : running) jobs.push_back(passed_[each].id);
        jobs.push_back(record.id);
        std::sort(jobs.begin(), jobs.end());
        found_.push_back(oversubscribed(record, busy + record.width, jobs));
        // The machine is checked up to its first over-subscribed instant:
        // this job and those that start after it are placed nowhere.
        for (; place < order.size(); ++place) failed_[order[place]] = 1;
        return;
      }
      busy += record.width;
      const std::size_t first = ranges_.size();
      free.take(record.width, ranges_);
      placed_[k] = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(ranges_.size() - first)};
      running.insert({record.finish, k});
    }
  }

  void conclude() {
    std::stable_sort(found_.begin(), found_.end(), [](const LineViolation& a, const LineViolation& b) {
      return a.line() < b.line();
    });
    if (!options_.all && found_.size() > 1) found_.resize(1);
    for (LineViolation& v : found_) audit_.violations.push_back(std::move(v));

    std::vector<std::uint8_t> done(static_cast<std::size_t>(tasks_.table.size()), 0);
    std::vector<std::size_t> scheduled;
    for (std::size_t k = 0; k < passed_.size(); ++k) {
      if (failed_[k]) continue;
      const LogRecord& record = passed_[k];
      const TaskRecord& task = tasks_.table[record.index];
      done[static_cast<std::size_t>(record.index)] = 1;
      audit_.scheduled.push_back({task.id, exact_seconds(task.ready), exact_seconds(task.duration), task.width,
                                  exact_seconds(record.start), exact_seconds(record.finish), user(record.index)});
      scheduled.push_back(k);
    }
    // The tasks that need a place (a run time and processors), and had no
    // record that passed.
    const TaskTable& table = tasks_.table;
    const std::vector<UnplacedTask> unplaced = unplaced_tasks(
        tasks_, [&](std::int32_t index) { return table[index].duration > 0 && table[index].width > 0; },
        [&](std::int32_t index) { return done[static_cast<std::size_t>(index)] != 0; },
        [&](std::int32_t index) { return exact_seconds(table[index].ready); });
    settle_audit(audit_, unplaced, false, options_.all, row_text::too_few(kSwfLog));
    if (options_.on_passed) {
      std::vector<ProcessorRange> processors;
      for (std::size_t k = 0; k < scheduled.size(); ++k) {
        const auto [first, count] = placed_[scheduled[k]];
        processors.assign(ranges_.begin() + first, ranges_.begin() + first + count);
        options_.on_passed(k, audit_.scheduled[k], processors);
      }
    }
  }

 private:
  std::int32_t user(std::int32_t index) const {
    return tasks_.table.has_details() ? tasks_.table.details(index).user : -1;
  }

  // What an SWF log decides in the one check order (check_order.h): ids up
  // to n; a record names its job whether or not it passes; no slack before
  // the ready time; the run time is the trace's. (A record that places
  // nothing, or records no start, is no row at all: it is skipped before.)
  struct LogPolicy {
    SwfLogCheck& check;
    std::int64_t run_time;
    static constexpr bool kMaySettle = false;
    static constexpr bool kOrderedTimesFirst = false;
    static constexpr bool bounds_ids() { return true; }
    bool named_before(std::int32_t index, const LogRecord& record) const {
      return check.first_rows_.named_before(index, record.line);
    }
    std::int64_t ready(std::int32_t index) const { return check.tasks_.table[index].ready; }
    static constexpr std::int64_t slack() { return 0; }
    bool ran_as_asked(const LogRecord&, std::int32_t index) const {
      return run_time == check.tasks_.table[index].duration;
    }
  };

  void check_record(std::string_view text, std::int64_t line) {
    std::int64_t fields[kFieldsRead] = {};
    for (int f = 0; f < kFieldsRead; ++f) {
      const std::size_t begin = text.find_first_not_of(" \t\r");
      FieldProblem problem = FieldProblem::kMissing;
      if (begin != std::string_view::npos) {
        text.remove_prefix(begin);
        const std::size_t end = std::min(text.find_first_of(" \t\r"), text.size());
        const std::string_view field = text.substr(0, end);
        text.remove_prefix(end);
        const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), fields[f]);
        if (error == std::errc::result_out_of_range ||
            (error == std::errc{} && (fields[f] > kLargestField || fields[f] < -kLargestField))) {
          problem = FieldProblem::kOutOfRange;
        } else if (error != std::errc{} || rest != field.data() + field.size()) {
          problem = FieldProblem::kNotNumber;
        } else {
          continue;
        }
      }
      return field_violation(line, f + 1, problem, f > 0 ? fields[0] : 0);
    }
    const auto [id, submit, wait, run_time, count] = fields;
    if (run_time <= 0 || count <= 0) return;  // places nothing, as in the trace
    ++audit_.lines_read;
    if (options_.progress != nullptr) options_.progress->lines_read(audit_.lines_read);
    if (wait == -1) return;  // no start recorded: its task is missing

    LogRecord record{line, id, 0, submit + wait, submit + wait + run_time,
                     static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX))};
    const auto fail = [&](Kind kind, const std::string& what) { found_.push_back(violation(kind, record, what)); };
    LogPolicy policy{*this, run_time};
    const RowHead head = check_row_head(policy, record, tasks_);
    record.index = head.index;
    switch (head.failed) {
      case Kind::kNone: break;
      case Kind::kIdAboveN: return fail(Kind::kIdAboveN, row_text::id_above_n());
      case Kind::kNoRecord: return fail(Kind::kNoRecord, row_text::no_record());
      case Kind::kNamedTwice:
        return fail(Kind::kNamedTwice, row_text::named_before(first_rows_.line_of(head.index)));
      case Kind::kBeforeReady:
        return fail(Kind::kBeforeReady, row_text::started_before(std::to_string(record.start),
                                                                 std::to_string(tasks_.table[head.index].ready)));
      default:
        return fail(Kind::kWrongDuration, row_text::ran_against_run_time(run_time, tasks_.table[head.index].duration));
    }
    const TaskRecord& task = tasks_.table[head.index];
    if (count != task.width) {
      LineViolation v = violation(Kind::kProcessorCount, record, row_text::processor_count(count, task.width));
      v.violation.count = count;
      found_.push_back(std::move(v));
      return;
    }
    passed_.push_back(record);
  }

  void field_violation(std::int64_t line, int field, FieldProblem problem, std::int64_t id) {
    LineViolation v;
    v.violation.kind = Kind::kField;
    v.violation.line = line;
    v.violation.field = FieldCheck{problem, field};
    v.violation.task = field > 1 ? static_cast<std::int32_t>(id) : 0;
    v.message = row_text::line_prefix(kSwfLog, line) + row_text::field_problem(field, problem);
    found_.push_back(std::move(v));
  }

  // A record's violation of `kind`: "line L of the SWF log: job J " and `what`.
  LineViolation violation(Kind kind, const LogRecord& record, const std::string& what) const {
    LineViolation v;
    v.violation.kind = kind;
    v.violation.line = record.line;
    v.violation.task = static_cast<std::int32_t>(std::clamp<std::int64_t>(record.id, INT32_MIN, INT32_MAX));
    v.violation.start = exact_seconds(record.start);
    v.violation.finish = exact_seconds(record.finish);
    v.message = row_text::prefix(kSwfLog, record.line, record.id) + what;
    if (violation_has_record(kind)) {  // found once the record's task is known
      const TaskRecord& task = tasks_.table[record.index];
      v.violation.ready = exact_seconds(task.ready);
      v.violation.duration = exact_seconds(task.duration);
      v.violation.width = task.width;
    }
    return v;
  }

  // The first job whose start brings more than m processors into use.
  LineViolation oversubscribed(const LogRecord& record, std::int64_t busy,
                               const std::vector<std::int64_t>& jobs) const {
    LineViolation v = violation(Kind::kOversubscribed, record,
                                row_text::oversubscribed(std::to_string(record.start), busy, tasks_.m, jobs));
    v.violation.count = busy;
    v.violation.bound = tasks_.m;
    return v;
  }

  const TaskFile& tasks_;
  const AuditOptions& options_;
  Audit& audit_;
  FirstRows first_rows_;
  std::vector<LogRecord> passed_;         // the records that passed the checks of one record
  std::vector<std::uint8_t> failed_;      // by passed record: it over-subscribed the machine
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed_;  // by passed record: its ranges
  std::vector<ProcessorRange> ranges_;
  std::vector<LineViolation> found_;
};

}  // namespace

bool opens_swf_log(std::string_view first_line) {
  const std::size_t begin = first_line.find_first_not_of(" \t");
  return begin != std::string_view::npos && first_line[begin] == ';';
}

Audit audit_swf_log(const TaskFile& tasks, LineReader& file, const AuditOptions& options) {
  Audit audit;
  audit.m = tasks.m;
  audit.n = tasks.n;
  try {
    SwfLogCheck check(tasks, options, audit);
    check.read_records(file);
    check.check_machine();
    check.conclude();
  } catch (const ReadError& failure) {
    return unreadable_schedule(tasks, failure);
  }
  return audit;
}

}  // namespace tessivo
