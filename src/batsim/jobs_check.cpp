#include "batsim/jobs_check.h"

#include <algorithm>

#include "audit/interval_set.h"
#include "batsim/jobs_file.h"
#include "batsim/start_order_overlaps.h"
#include "batsim/trace_jobs.h"
#include "io/fixed_point.h"
#include "schedule/check_order.h"

namespace tessivo {

namespace {

using Kind = Violation::Kind;

// What the check of a jobs.csv finds besides what every audit does.
struct JobsFileFacts {
  std::vector<std::int32_t> rejected;    // the ids of the jobs whose row says REJECTED, in row order
  std::int64_t unfixed_durations = 0;    // rows whose job's profile fixes no duration: not checked
  std::int64_t other_workload_rows = 0;  // rows of workloads other than the one chosen, left out
};

// How messages name the file.
constexpr std::string_view kJobsFile = "the jobs file";

// A row's violation of `kind`, with `text` after the row's prefix.
LineViolation row_violation(Kind kind, const JobsRow& row, const std::string& text) {
  LineViolation v;
  v.violation.kind = kind;
  v.violation.line = row.line;
  v.violation.task = row.id;
  v.violation.start = row.start;
  v.violation.finish = row.finish;
  v.message = row_text::prefix(kJobsFile, row.line, row.id) + text;
  return v;
}

// The rows of a file, read, and the checks that need only one row.
class JobsFileCheck {
  // A violation with the row at fault and, for an overlap, the row it met.
  struct Found {
    LineViolation violation;
    JobsRow row;
    std::optional<JobsRow> met;
  };

 public:
  JobsFileCheck(const TaskFile& tasks, const AuditOptions& options, Audit& audit)
      : tasks_(tasks), jobs_(tasks), options_(options), audit_(audit),
        first_rows_(static_cast<std::size_t>(tasks.table.size())),
        done_(static_cast<std::size_t>(tasks.table.size()), 0) {}

  // Reads the rows after the header, checking each alone.
  void read_rows(LineReader& file, const JobsColumns& columns) {
    JobsRowReader reader(columns);
    std::string_view text;
    JobsFileFacts& facts = facts_;
    while (file.next(text)) {
      if (!reader.split(text)) continue;  // a blank line
      if (options_.formats.workload && reader.workload() != *options_.formats.workload) {
        ++facts.other_workload_rows;
        continue;
      }
      ++audit_.lines_read;
      if (options_.progress != nullptr) options_.progress->lines_read(audit_.lines_read);
      JobsRow row;
      row.line = file.line_number();
      const JobsFieldProblem problem = reader.read(row, ranges_);
      if (problem.kind != JobsFieldProblem::Kind::kNone) {
        LineViolation v;
        v.violation.kind = Kind::kField;
        v.violation.line = row.line;
        v.violation.field = FieldCheck{FieldProblem::kNotNumber, problem.id_read ? 2 : 1};
        v.violation.task = problem.id_read ? row.id : 0;
        v.message = row_text::line_prefix(kJobsFile, row.line) + jobs_field_problem_text(problem);
        row.range_count = 0;
        found_.push_back({std::move(v), row, std::nullopt});
        continue;
      }
      check_row(row);
    }
  }

  // Tests the rows that passed so far against each other, in order of start.
  void check_overlaps() {
    std::vector<BusyInterval> busy;
    std::vector<std::uint32_t> order;
    std::vector<std::size_t> row_of;  // busy interval -> passed row
    for (std::size_t k = 0; k < passed_.size(); ++k) {
      const JobsRow& row = passed_[k];
      if (row.finish <= row.start) continue;  // a job of time 0 holds no processor
      order.push_back(static_cast<std::uint32_t>(busy.size()));
      busy.push_back({row.start, row.finish, row.first_range, row.range_count});
      row_of.push_back(k);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const JobsRow& x = passed_[row_of[a]];
      const JobsRow& y = passed_[row_of[b]];
      return x.start != y.start ? x.start < y.start : x.line < y.line;
    });
    for (const StartOrderOverlap& overlap :
         start_order_overlaps(busy, order, ranges_, options_.formats.time_tolerance)) {
      const std::size_t k = row_of[overlap.job];
      const JobsRow& row = passed_[k];
      const JobsRow& met = passed_[row_of[overlap.met]];
      LineViolation v = row_violation(
          Kind::kOverlap, row,
          row_text::overlap(overlap.processor, met.id, met.line, seconds_text(row.start), seconds_text(row.finish)));
      v.violation.processor = overlap.processor;
      v.violation.position = processor_position(row, overlap.processor, 1);
      v.violation.conflict = met.id;
      v.processor = overlap.processor;
      v.conflict_start = met.start;
      v.conflict_finish = met.finish;
      describe_job(v, jobs_[tasks_.table.find(row.id)]);
      place_violation(v, row_ranges(row), jobs_.highest(), false);
      found_.push_back({std::move(v), row, met});
      failed_[k] = 1;
    }
  }

  // Settles the audit: its violations (all, or the first by line), the
  // rows that passed and what is missing.
  const JobsFileFacts& facts() const { return facts_; }

  void conclude() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& a, const Found& b) { return a.row.line < b.row.line; });
    if (!options_.all && found_.size() > 1) found_.resize(1);
    if (!found_.empty()) describe_first(found_.front());
    for (Found& found : found_) audit_.violations.push_back(std::move(found.violation));
    found_.clear();

    std::vector<std::size_t> scheduled_rows;
    audit_.scheduled.reserve(passed_.size());
    scheduled_rows.reserve(passed_.size());
    for (std::size_t k = 0; k < passed_.size(); ++k) {
      if (failed_[k]) continue;
      const JobsRow& row = passed_[k];
      const std::int32_t index = tasks_.table.find(row.id);
      done_[static_cast<std::size_t>(index)] = 1;
      const TraceJob job = jobs_[index];
      audit_.scheduled.push_back({row.id, job.submit, row.finish - row.start, job.width, row.start,
                                  row.finish, jobs_.user(index)});
      scheduled_rows.push_back(k);
    }
    // The jobs that need a row (those of time 0 hold no processor) and had
    // none that passed, nor a rejection. Against an SWF trace, n rows are a
    // whole schedule, as n lines are for tessivo, which reads no more.
    const bool all_read = !jobs_.is_workload() && audit_.lines_read >= tasks_.n;
    const std::vector<UnplacedTask> unplaced = unplaced_tasks(
        tasks_, [&](std::int32_t index) { return jobs_[index].duration != 0; },
        [&](std::int32_t index) { return done_[static_cast<std::size_t>(index)] != 0; },
        [&](std::int32_t index) { return jobs_[index].submit; });
    settle_audit(audit_, unplaced, all_read, options_.all, row_text::too_few(kJobsFile));
    if (options_.on_passed) {
      std::vector<ProcessorRange> processors;
      for (std::size_t k = 0; k < scheduled_rows.size(); ++k) {
        const JobsRow& row = passed_[scheduled_rows[k]];
        processors.assign(ranges_.begin() + row.first_range,
                          ranges_.begin() + row.first_range + row.range_count);
        options_.on_passed(k, audit_.scheduled[k], processors);
      }
    }
  }

 private:
  // What a jobs.csv decides in the one check order (check_order.h): ids up
  // to n against an SWF trace only; a row names its job whether or not it
  // passes; a REJECTED job is settled by its row; a finish before the start
  // is said in words; the tolerance; the duration its final state asks for.
  struct JobsPolicy {
    JobsFileCheck& check;
    std::optional<std::string> duration_problem;  // what ran_as_asked found, in words
    static constexpr bool kMaySettle = true;
    static constexpr bool kOrderedTimesFirst = true;
    bool bounds_ids() const { return !check.jobs_.is_workload(); }
    bool named_before(std::int32_t index, const JobsRow& row) const {
      return check.first_rows_.named_before(index, row.line);
    }
    static bool settles(const JobsRow& row) { return row.state == JobState::kRejected; }
    std::int64_t ready(std::int32_t index) const { return check.jobs_[index].submit; }
    std::int64_t slack() const { return check.options_.formats.time_tolerance; }
    bool ran_as_asked(const JobsRow& row, std::int32_t index) {
      const TraceJob job = check.jobs_[index];
      if (job.duration == ExactJob::kNone) ++check.facts_.unfixed_durations;
      duration_problem = tessivo::duration_problem(row, job, slack());
      return !duration_problem;
    }
  };

  void check_row(JobsRow& row) {
    JobsPolicy policy{*this, std::nullopt};
    const RowHead head = check_row_head(policy, row, tasks_);
    std::optional<TraceJob> record;  // the row's job, once found
    if (head.index != TaskTable::kNoRecord) record = jobs_[head.index];
    // A violation completed by the caller.
    const auto fail_with = [&](LineViolation v) {
      if (record) describe_job(v, *record);
      place_violation(v, row_ranges(row), jobs_.highest(), false);
      found_.push_back({std::move(v), row, std::nullopt});
    };
    const auto fail = [&](Kind kind, const std::string& text) { fail_with(row_violation(kind, row, text)); };
    if (head.settled) {
      facts_.rejected.push_back(row.id);
      done_[static_cast<std::size_t>(head.index)] = 1;
      return;
    }
    switch (head.failed) {
      case Kind::kNone: break;
      case Kind::kIdAboveN: return fail(Kind::kIdAboveN, row_text::id_above_n());
      case Kind::kNoRecord:
        return fail(Kind::kNoRecord, jobs_.is_workload() ? row_text::not_in_workload() : row_text::no_record());
      case Kind::kNamedTwice:
        return fail(Kind::kNamedTwice, row_text::named_before(first_rows_.line_of(head.index)));
      case Kind::kBeforeReady:
        return fail(Kind::kBeforeReady,
                    row_text::started_before(seconds_text(row.start), seconds_text(record->submit)));
      default:  // the duration
        return fail(Kind::kWrongDuration,
                    head.reversed ? row_text::finished_before_start(seconds_text(row.finish), seconds_text(row.start))
                                  : policy.duration_problem.value_or(""));
    }
    const TraceJob job = *record;
    // Each processor exists, in the row's order.
    const std::int32_t highest = jobs_.highest();
    for (const ProcessorRange& range : row_ranges(row)) {
      const std::optional<std::int32_t> missing = first_missing_processor(range, highest);
      if (!missing) continue;
      const std::int32_t processor = *missing;
      LineViolation v = row_violation(missing_processor_kind(processor, highest), row,
                                      row_text::processor_beyond(processor, highest, jobs_.is_workload()));
      v.violation.processor = processor;
      v.violation.position = processor_position(row, processor, 1);
      v.violation.bound = highest;
      v.processor = processor;
      return fail_with(std::move(v));
    }
    // No processor twice: it would meet the job itself.
    std::vector<ProcessorRange> sorted(row_ranges(row).begin(), row_ranges(row).end());
    std::sort(sorted.begin(), sorted.end(),
              [](const ProcessorRange& a, const ProcessorRange& b) { return a.first < b.first; });
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      if (sorted[k].first > sorted[k - 1].last) continue;
      const std::int32_t processor = sorted[k].first;
      LineViolation v = row_violation(
          Kind::kOverlap, row,
          row_text::overlap(processor, row.id, row.line, seconds_text(row.start), seconds_text(row.finish)));
      v.violation.processor = processor;
      v.violation.position = processor_position(row, processor, 2);
      v.violation.conflict = row.id;
      v.processor = processor;
      return fail_with(std::move(v));
    }
    if (row.processor_count != job.width) {
      LineViolation v = row_violation(Kind::kProcessorCount, row,
                                      row_text::processor_count(row.processor_count, job.width));
      v.violation.count = row.processor_count;
      return fail_with(std::move(v));
    }
    passed_.push_back(row);
    failed_.push_back(0);
  }

  // The job's values a violation of its row gives: its submission time,
  // duration (none when its profile fixes none) and width.
  static void describe_job(LineViolation& v, const TraceJob& job) {
    v.violation.ready = job.submit;
    if (job.duration != ExactJob::kNone) v.violation.duration = job.duration;
    v.violation.width = job.width;
  }

  // The place of the `occurrence`th (from 1) appearance of `processor`
  // among the row's processors, in the row's order, from 0.
  std::int64_t processor_position(const JobsRow& row, std::int32_t processor, int occurrence) const {
    std::int64_t before = 0;
    for (const ProcessorRange& range : row_ranges(row)) {
      if (processor >= range.first && processor <= range.last && --occurrence == 0) {
        return before + (processor - range.first);
      }
      before += std::int64_t{range.last} - range.first + 1;
    }
    return before;
  }

  std::span<const ProcessorRange> row_ranges(const JobsRow& row) const {
    return std::span(ranges_).subspan(row.first_range, row.range_count);
  }

  // The first violation's processors as sorted ranges, and, for an
  // overlap, those the job it met holds.
  void describe_first(Found& found) const {
    LineViolation& v = found.violation;
    if (v.kind() == Kind::kField) return;
    place_violation(v, row_ranges(found.row), jobs_.highest(), true);
    if (!found.met || found.met->id == found.row.id) return;
    const std::vector<ProcessorRange> held = sorted_ranges(row_ranges(*found.met));
    for (const ProcessorRange& a : v.ranges) {
      for (const ProcessorRange& b : held) {
        const ProcessorRange both{std::max(a.first, b.first), std::min(a.last, b.last)};
        if (both.first <= both.last) v.conflict_ranges.push_back(both);
      }
    }
  }

  const TaskFile& tasks_;
  TraceJobs jobs_;
  const AuditOptions& options_;
  Audit& audit_;
  std::vector<ProcessorRange> ranges_;  // every row's processors, one after another
  FirstRows first_rows_;
  std::vector<std::uint8_t> done_;        // by record index: a row passed, or rejected the job
  std::vector<JobsRow> passed_;           // the rows that passed the checks of one row
  std::vector<std::uint8_t> failed_;      // by passed row: it overlaps another
  std::vector<Found> found_;
  JobsFileFacts facts_;
};

// "1 job", "2 jobs".
std::string jobs_count(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " job" : " jobs");
}

// What a jobs.csv adds to a verdict, for the outputs to print.
std::vector<FormatNote> jobs_file_notes(const JobsFileFacts& facts) {
  std::vector<FormatNote> notes(3);
  FormatNote& rejected = notes[0];
  rejected.key = "rejected_tasks";
  rejected.lists_tasks = true;
  rejected.tasks = facts.rejected;
  rejected.label = "rejected jobs";
  if (!facts.rejected.empty()) rejected.verdict_remark = jobs_count(facts.rejected.size()) + " rejected";
  FormatNote& unchecked = notes[1];
  unchecked.key = "unchecked_durations";
  unchecked.count = facts.unfixed_durations;
  unchecked.line = "durations not checked: " +
                   jobs_count(static_cast<std::size_t>(facts.unfixed_durations)) +
                   ", whose profile fixes none";
  FormatNote& other = notes[2];
  other.key = "other_workload_rows";
  other.count = facts.other_workload_rows;
  other.line = "rows of other workloads: " + std::to_string(facts.other_workload_rows) + ", not checked";
  return notes;
}

}  // namespace

Audit audit_jobs_file(const TaskFile& tasks, LineReader& file, const AuditOptions& options) {
  Audit audit;
  audit.m = tasks.m;
  audit.n = tasks.n;
  try {
    std::string_view header;
    file.next(header);
    std::string error;
    const std::optional<JobsColumns> columns = jobs_columns(header, error);
    if (!columns) {
      audit.verdict = Verdict::kError;
      audit.message = error;
      audit.notes = jobs_file_notes({});
      return audit;
    }
    JobsFileCheck check(tasks, options, audit);
    check.read_rows(file, *columns);
    check.check_overlaps();
    check.conclude();
    audit.notes = jobs_file_notes(check.facts());
  } catch (const ReadError& failure) {
    return unreadable_schedule(tasks, failure);
  }
  return audit;
}

}  // namespace tessivo
