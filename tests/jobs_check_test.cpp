#include "batsim/jobs_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "batsim/json_workload.h"
#include "audit/metrics.h"
#include "io/fixed_point.h"
#include "text_output/json_report.h"

namespace tessivo {
namespace {

using testing_support::listed;

// Jobs 1 to 5 and 7 on processors 0 to 4 (MaxProcs 4); jobs 3 and 7 take
// no time; job 4 has no requested time (no walltime); no record carries id
// 6; n is 7, the last record's id.
const std::string kSwfTrace =
    "; MaxJobs: 8\n; MaxRecords: 8\n; MaxProcs: 4\n"
    "1  0 0 10 2 -1 -1 2 20 -1 1 7\n"
    "2  5 0 20 1 -1 -1 1 30 -1 1 8\n"
    "3  5 0  0 1 -1 -1 1 10 -1 1 7\n"
    "4 10 0  5 4 -1 -1 4 -1 -1 1 9\n"
    "5 12 0  8 2 -1 -1 2  8 -1 1 7\n"
    "7 20 0  0 1 -1 -1 1  8 -1 1 7\n";

// Batsim's columns since version 3.
const std::string kHeader =
    "job_id,workload_name,profile,submission_time,requested_number_of_resources,requested_time,"
    "success,final_state,starting_time,execution_time,finish_time,waiting_time,turnaround_time,"
    "stretch,allocated_resources,consumed_energy,metadata\n";

// A row with the columns a check reads; the others hold what Batsim writes,
// and a quoted metadata field with a comma.
std::string row(const std::string& id, const std::string& state, const std::string& start,
                const std::string& finish, const std::string& resources,
                const std::string& workload = "w0") {
  // The submission time, the processors asked for and the walltime are the same constants for each
  // job, and rows with them pass: the check takes those values from the task file. The execution
  // time is 0 throughout, which has no effect while finish_time is there. Inside the quoted
  // metadata a quote is doubled, and the comma there must not split the field.
  return id + "," + workload + ",delay,0.000000,1,-1.000000,1," + state + "," + start +
         ",0.000000," + finish + ",0,0,1,\"" + resources + "\",-1,\"{\"\"a\"\": 1, \"\"b\"\": 2}\"\n";
}

// Under this state the time run must equal the required duration, while a killed or failed job may
// stop short of it.
constexpr const char* kDone = "COMPLETED_SUCCESSFULLY";

// A schedule of the trace that passes, its rows in order of completion:
// job 1 and job 4 touch at 10 on processors 0 and 1, job 4 and job 5 at 15.
const std::vector<std::string> kPassing = {
    row("1", kDone, "0.000000", "10.000000", "0-1"),
    row("4", kDone, "10.000000", "15.000000", "0-3"),
    row("5", kDone, "15.000000", "23.000000", "0 1"),
    row("2", kDone, "5.000000", "25.000000", "4"),
};

TaskFile swf_trace(const std::string& text = kSwfTrace) {
  LineReader reader;
  reader.open_text(text);
  std::string error;
  std::optional<TaskFile> tasks = read_audited_task_file(reader, "t.swf", error);
  EXPECT_TRUE(tasks) << error;
  return std::move(*tasks);
}

// Many calls pass a temporary trace and read the audit after it is gone, and the reader and
// options end with this function, so an Audit must own whatever it reports. The tolerance is in
// microseconds; without a workload, rows of all workloads are checked.
Audit check(const TaskFile& tasks, const std::string& csv, bool all = false,
            std::int64_t tolerance = 0, std::optional<std::string> workload = std::nullopt) {
  LineReader file;
  file.open_text(csv);
  AuditOptions options;
  options.all = all;
  options.formats.time_tolerance = tolerance;
  options.formats.workload = std::move(workload);
  return audit_jobs_file(tasks, file, options);
}

// The note of the audit's format named `key`.
FormatNote note(const Audit& audit, std::string_view key) {
  for (const FormatNote& note : audit.notes) {
    if (note.key == key) return note;
  }
  // An absent note must fail here: the empty one returned below would otherwise satisfy a test
  // that expects an empty list, such as the one for rejected_tasks.
  ADD_FAILURE() << "no note " << key;
  return {};
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text = kHeader;
  for (const std::string& r : rows) text += r;
  return text;
}

// kPassing with row `k` (from 0) replaced by `replacement`.
std::string with_row(std::size_t k, const std::string& replacement) {
  std::vector<std::string> rows = kPassing;
  rows[k] = replacement;
  return joined(rows);
}

// Rows for jobs 1, 2, 4 and 5 make a whole schedule: jobs 3 and 7 take no time and need no row,
// and id 6 has no record.
TEST(JobsCheck, PassingScheduleInWholeSeconds) {
  const Audit a = check(swf_trace(), joined(kPassing));
  EXPECT_EQ(a.verdict, Verdict::kPassed);
  EXPECT_FALSE(a.message);
  EXPECT_EQ(a.lines_read, 4);
  ASSERT_EQ(a.scheduled.size(), 4u);
  // Whole seconds throughout: drawn in seconds, as tessivo's format is.
  EXPECT_EQ(time_precision(a), TimePrecision::kWholeSeconds);
  // The scheduled tasks keep the order of the rows, so index 2 is job 5.
  const ScheduledTask& five = a.scheduled[2];
  EXPECT_EQ(five.id, 5);
  // Taken from the trace's record of job 5, not from the row: submitted at 12, 8 seconds long,
  // with the user 7 in its twelfth field.
  EXPECT_EQ(five.ready, exact_seconds(12));
  EXPECT_EQ(five.start, exact_seconds(15));
  EXPECT_EQ(five.finish, exact_seconds(23));
  EXPECT_EQ(five.duration, exact_seconds(8));
  EXPECT_EQ(five.width, 2);
  EXPECT_EQ(five.user, 7);
  EXPECT_TRUE(note(a, "rejected_tasks").tasks.empty());
}

// One row with a fraction is enough to change the precision of the whole audit. Exact times count
// microseconds: 5.25 s is 5250000, and the trace's submission time 5 is 5000000.
TEST(JobsCheck, TimesWithFractionsKeepMicroseconds) {
  const Audit a = check(swf_trace(), with_row(3, row("2", kDone, "5.250000", "25.250000", "4")));
  EXPECT_EQ(a.verdict, Verdict::kPassed);
  EXPECT_EQ(time_precision(a), TimePrecision::kMicroseconds);
  EXPECT_EQ(a.scheduled[3].start, 5'250'000);
  EXPECT_EQ(a.scheduled[3].ready, 5'000'000);
  EXPECT_EQ(a.scheduled[3].duration, 20'000'000);
}

// Each check, and each final state, on one row of the passing schedule.
TEST(JobsCheck, OneRowPerCheckAndFinalState) {
  struct Case {
    const char* name;
    std::size_t replaced;  // the row of kPassing, from 0 (line replaced + 2)
    std::string by;
    Verdict verdict;
    std::vector<std::string> violations;
  };
  // A row is reported for one fault and then not held against other rows: job 1 finishing at 10.5
  // meets job 4, which starts at 10 on the same processors, yet only the duration is listed.
  // Likewise "0-1 1" is told as job 5 overlapping itself, not as three processors where two are
  // required. A kill or failure has just an upper limit: job 4 may end at 12.5, but job 2 not at
  // 25.5, after 20.5 of 20 seconds. An overlap names the row's own interval, [5,25], not the
  // shared part.
  const Case cases[] = {
      {"before its submission", 3, row("2", kDone, "4.999999", "24.999999", "4"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: job 2 started @ 4.999999 which is before its submission time 5"}},
      {"a duration off", 0, row("1", kDone, "0", "10.5", "0-1"), Verdict::kViolation,
       {"2: 1: line 2 of the jobs file: job 1 processed for 10.5 which is different than required "
        "processing time 10"}},
      {"a finish before the start", 0, row("1", kDone, "10", "0", "0-1"), Verdict::kViolation,
       {"2: 1: line 2 of the jobs file: job 1 finished @ 0 which is before its start 10"}},
      {"killed at its walltime", 3, row("2", "COMPLETED_WALLTIME_REACHED", "5", "35", "4"),
       Verdict::kPassed, {}},
      {"killed before its walltime", 3, row("2", "COMPLETED_WALLTIME_REACHED", "5", "25", "4"),
       Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: job 2 processed for 20 which is different than its walltime 30"}},
      {"killed at a walltime it has not", 1, row("4", "COMPLETED_WALLTIME_REACHED", "10", "15", "0-3"),
       Verdict::kViolation, {"3: 4: line 3 of the jobs file: job 4 reached its walltime, which it has not"}},
      {"killed early", 1, row("4", "COMPLETED_KILLED", "10", "12.5", "0-3"), Verdict::kPassed, {}},
      {"failed early", 1, row("4", "COMPLETED_FAILED", "10", "11", "0-3"), Verdict::kPassed, {}},
      {"killed past its duration", 3, row("2", "COMPLETED_KILLED", "5", "25.5", "4"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: job 2 processed for 20.5 which is more than required processing "
        "time 20"}},
      {"failed past its walltime", 2, row("5", "COMPLETED_FAILED", "15", "23.000001", "0-1"),
       Verdict::kViolation,
       {"4: 5: line 4 of the jobs file: job 5 processed for 8.000001 which is more than required "
        "processing time 8"}},
      {"a processor above m", 3, row("2", kDone, "5", "25", "5"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: job 2 executed on processor 5 which is bigger than MaxProcs 4"}},
      {"too few processors", 2, row("5", kDone, "15", "23", "1"), Verdict::kViolation,
       {"4: 5: line 4 of the jobs file: job 5 got 1 processors while required 2"}},
      {"a processor twice", 2, row("5", kDone, "15", "23", "0-1 1"), Verdict::kViolation,
       {"4: 5: line 4 of the jobs file: job 5 overlaps on processor 1 with job 5 (line 4) in interval "
        "[15,23]"}},
      {"an overlap", 3, row("2", kDone, "5", "25", "1"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: job 2 overlaps on processor 1 with job 1 (line 2) in "
        "interval [5,25]"}},
      {"a job named twice", 3, row("1", kDone, "30", "40", "4 3"), Verdict::kViolation,
       {"5: 1: line 5 of the jobs file: job 1 is on line 2 too"}},
      {"an id above n", 3, row("8", kDone, "5", "25", "4"), Verdict::kViolation,
       {"5: 8: line 5 of the jobs file: job 8 has identifier greater than the number of records/jobs"}},
      {"an id without a record", 3, row("6", kDone, "5", "25", "4"), Verdict::kViolation,
       {"5: 6: line 5 of the jobs file: job 6 has no record in the task file"}},
      {"a time that is not one", 3, row("2", kDone, "5 s", "25", "4"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: field starting_time is not a number"}},
      {"no processors as a set", 3, row("2", kDone, "5", "25", "4-2"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: field allocated_resources is not an interval set"}},
      {"an unknown state", 3, row("2", "RUNNING", "5", "25", "4"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: field final_state is not a final state"}},
      {"an id that is not one", 3, row("w0!2", kDone, "5", "25", "4"), Verdict::kViolation,
       {"5: -: line 5 of the jobs file: field job_id is not a number"}},
      {"a time out of range", 3, row("2", kDone, "5", "10000000000000", "4"), Verdict::kViolation,
       {"5: 2: line 5 of the jobs file: field finish_time is out of range"}},
      {"a missing job", 3, row("3", kDone, "5", "5", "2"), Verdict::kIncomplete, {}},
  };
  for (const Case& c : cases) {
    const Audit a = check(swf_trace(), with_row(c.replaced, c.by), true);
    // A violation outranks missing jobs: where job 1, 6 or 8 replaces job 2, job 2 is missing too,
    // but the verdict is kViolation. It is kIncomplete when the zero-time job 3 takes that place,
    // because its row passes.
    EXPECT_EQ(a.verdict, c.verdict) << c.name;
    EXPECT_EQ(listed(a), c.violations) << c.name;
  }
}

// The structured keys a violation of a row carries in the JSON document:
// times in seconds with their fraction, the job's values, where on the row.
TEST(JobsCheck, ViolationsCarryTheirValuesInSeconds) {
  struct Case {
    const char* name;
    std::size_t replaced;
    std::string by;
    std::string keys;  // after the message
  };
  // Positions count from 0 over the processors as listed: the second 1 in "0-1 1" is at position
  // 2, and so is processor 5 in "3-6". That set also has four processors for a job of width 1, but
  // the range is what gets reported. The duration is the trace's value and not the time run, so 0
  // to 10.25 still gives 10.
  const Case cases[] = {
      {"before its submission", 3, row("2", kDone, "4.5", "24.5", "4"),
       R"("kind": "before_ready", "start": 4.5, "finish": 24.5, "ready": 5, "duration": 20, "width": 1})"},
      {"a duration off", 0, row("1", kDone, "0", "10.25", "0-1"),
       R"("kind": "wrong_duration", "start": 0, "finish": 10.25, "ready": 0, "duration": 10, "width": 2})"},
      {"a duration off by whole seconds: every time in seconds, the duration too", 0,
       row("1", kDone, "0", "11", "0-1"),
       R"("kind": "wrong_duration", "start": 0, "finish": 11, "ready": 0, "duration": 10, "width": 2})"},
      {"an overlap", 2, row("5", kDone, "15.5", "23.5", "0 4"),
       R"("kind": "overlap", "start": 15.5, "finish": 23.5, "ready": 12, "duration": 8, "width": 2, )"
       R"("processor": 4, "position": 1, "other_task": 2})"},
      {"a processor twice", 2, row("5", kDone, "15.5", "23.5", "0-1 1"),
       R"("kind": "overlap", "start": 15.5, "finish": 23.5, "ready": 12, "duration": 8, "width": 2, )"
       R"("processor": 1, "position": 2, "other_task": 5})"},
      {"a processor above m", 3, row("2", kDone, "5.5", "25.5", "3-6"),
       R"("kind": "processor_above_range", "start": 5.5, "finish": 25.5, "ready": 5, "duration": 20, )"
       R"("width": 1, "processor": 5, "position": 2})"},
      {"too few processors", 2, row("5", kDone, "15.5", "23.5", "1"),
       R"("kind": "processor_count", "start": 15.5, "finish": 23.5, "ready": 12, "duration": 8, )"
       R"("width": 2, "count": 1})"},
  };
  for (const Case& c : cases) {
    const Audit a = check(swf_trace(), with_row(c.replaced, c.by));
    ASSERT_EQ(a.violations.size(), 1u) << c.name;
    // Five processors, because this trace allows the numbers 0 to MaxProcs inclusive; 10 is the
    // tau of the bounded slowdown.
    const std::string json = json_report(a, compute_metrics(a.scheduled, 5, 10));
    const std::size_t message = json.find("\"message\": \"line");
    // Needed before the next search: without a message, keys would be npos as well and substr
    // would throw.
    ASSERT_NE(message, std::string::npos) << c.name;
    const std::size_t keys = json.find("\"kind\"", message);
    EXPECT_EQ(json.substr(keys, json.find('\n', keys) - keys), c.keys) << c.name;
  }
}

TEST(JobsCheck, RejectedJobsAreListedApart) {
  // The seven empty fields run from the start to the allocated processors; in a row with the state
  // REJECTED they are no violation.
  const std::string rejected = "5,w0,delay,12.000000,2,8.000000,0,REJECTED,,,,,,,,-1,\n";
  const Audit a = check(swf_trace(), with_row(2, rejected));
  // A rejected job is neither missing nor scheduled, so the three other rows are enough to pass.
  EXPECT_EQ(a.verdict, Verdict::kPassed);
  EXPECT_TRUE(a.missing_tasks.empty());
  EXPECT_EQ(note(a, "rejected_tasks").tasks, std::vector<std::int32_t>{5});
  EXPECT_EQ(verdict_text(a), "passed (1 job rejected)");
  EXPECT_EQ(a.scheduled.size(), 3u);
}

TEST(JobsCheck, MissingJobsMakeItIncomplete) {
  const Audit a = check(swf_trace(), joined({kPassing[0], kPassing[1], kPassing[3]}));
  EXPECT_EQ(a.verdict, Verdict::kIncomplete);
  EXPECT_EQ(a.message, "too few jobs in the jobs file");
  EXPECT_EQ(a.missing_tasks, std::vector<std::int32_t>{5});
  // One entry per missing job, its ready time: job 5 is submitted at 12. Jobs 3 and 7 have no row
  // either, but they take no time and are not counted.
  EXPECT_EQ(a.unstarted_ready, std::vector<ExactTime>{exact_seconds(12)});

  // Ids 0 to 3 and n 3 (the file ends before the record MaxJobs names):
  // tessivo reads 3 lines at the most, and so 3 rows are a whole schedule.
  const TaskFile from_zero = swf_trace("; MaxJobs: 4\n; MaxProcs: 4\n0 0 0 1 1\n1 0 0 1 1\n2 0 0 1 1\n3 0 0 1 1\n");
  ASSERT_EQ(from_zero.n, 3);
  const std::string three = joined({row("0", kDone, "0", "1", "0"), row("1", kDone, "0", "1", "1"),
                                    row("2", kDone, "0", "1", "2")});
  EXPECT_EQ(check(from_zero, three).verdict, Verdict::kPassed);
  EXPECT_EQ(check(from_zero, joined({row("0", kDone, "0", "1", "0")})).missing_tasks,
            (std::vector<std::int32_t>{1, 2, 3}));
}

// Older files: hacky_job_id, allocated_processors, success without
// final_state; and a file without finish_time takes start + execution_time.
TEST(JobsCheck, OlderColumns) {
  const std::string old_header =
      "job_id,hacky_job_id,workload_name,submission_time,requested_number_of_processors,"
      "requested_time,success,starting_time,execution_time,finish_time,waiting_time,"
      "turnaround_time,stretch,consumed_energy,allocated_processors\n";
  // A success of 0 has two readings. Job 5 has a start, so it counts as cut short and its 2 of 8
  // seconds are allowed; job 2 has no times, so it counts as rejected.
  const std::string rows =
      "1,w0!1,w0,0,2,20,1,0.000000,10.000000,10.000000,0,10,1,-1,0-1\n"
      "4,w0!4,w0,10,4,-1,1,10.000000,5.000000,15.000000,0,5,1,-1,0-3\n"
      "5,w0!5,w0,12,2,8,0,15.000000,2.000000,17.000000,3,5,1,-1,0 1\n"  // killed early
      "2,w0!2,w0,5,1,30,0,,,,,,,-1,\n";                                // rejected
  const Audit a = check(swf_trace(), old_header + rows);
  EXPECT_EQ(a.verdict, Verdict::kPassed) << (a.message ? *a.message : "");
  EXPECT_EQ(note(a, "rejected_tasks").tasks, std::vector<std::int32_t>{2});
  EXPECT_EQ(a.scheduled.size(), 3u);

  // Job 4 gets the finish 10 + 5.5 = 15.5, so it ran 5.5 seconds where 5 are required. Job 1
  // passes.
  const std::string no_finish = "job_id,starting_time,execution_time,allocated_resources,final_state\n"
                                "1,0,10,0-1,COMPLETED_SUCCESSFULLY\n"
                                "4,10,5.5,0-3,COMPLETED_SUCCESSFULLY\n";
  EXPECT_EQ(listed(check(swf_trace(), no_finish)),
            std::vector<std::string>{"3: 4: line 3 of the jobs file: job 4 processed for 5.5 which is "
                                     "different than required processing time 5"});
  std::string error;
  // Each header lacks one thing the check needs, and the message names the column with its
  // substitute; starting_time has none.
  for (const auto& [header, message] :
       {std::pair{"job_id,starting_time,finish_time,final_state\n",
                  "line 1 of the jobs file: no column allocated_resources (nor allocated_processors)"},
        std::pair{"job_id,finish_time,allocated_resources,success\n",
                  "line 1 of the jobs file: no column starting_time"},
        std::pair{"job_id,starting_time,allocated_resources,success\n",
                  "line 1 of the jobs file: no column finish_time (nor execution_time)"},
        std::pair{"job_id,starting_time,finish_time,allocated_resources\n",
                  "line 1 of the jobs file: no column final_state (nor success)"}}) {
    const Audit refused = check(swf_trace(), std::string(header) + "1,0,10,0-1\n");
    EXPECT_EQ(refused.verdict, Verdict::kError);
    EXPECT_EQ(refused.message, message);
  }
}

// Every row is checked; without --all the first violation by line is kept,
// whatever the order the checks found them in.
TEST(JobsCheck, FirstViolationByLine) {
  const std::string csv = joined({kPassing[0], row("2", kDone, "5", "25", "1"),  // overlaps job 1
                                  row("4", kDone, "9", "14", "0-3"), kPassing[2]});  // before 10
  const Audit all = check(swf_trace(), csv, true);
  // Job 5 also meets job 2 on processor 1 from 15 on, but job 2 has been refused and is not held
  // against it.
  EXPECT_EQ(listed(all),
            (std::vector<std::string>{
                "3: 2: line 3 of the jobs file: job 2 overlaps on processor 1 with job 1 (line 2) in "
                "interval [5,25]",
                "4: 4: line 4 of the jobs file: job 4 started @ 9 which is before its submission time 10"}));
  const Audit first = check(swf_trace(), csv);
  EXPECT_EQ(listed(first), std::vector<std::string>{listed(all).front()});
  EXPECT_EQ(first.message, all.violations.front().message);
  // Where the page draws it: the processors the job met holds, and when.
  const LineViolation& v = first.violations.front();
  EXPECT_EQ(v.processor, 1);
  EXPECT_EQ(v.conflict(), 1);
  // The whole run of job 1, from 0 to 10, and not just the shared seconds from 5.
  EXPECT_EQ(v.conflict_start, 0);
  EXPECT_EQ(v.conflict_finish, exact_seconds(10));
  // Processor 1 alone, although job 1 has 0 and 1: job 2 is not on processor 0.
  ASSERT_EQ(v.conflict_ranges.size(), 1u);
  EXPECT_EQ(v.conflict_ranges[0].first, 1);
  EXPECT_EQ(v.conflict_ranges[0].last, 1);
  EXPECT_EQ(v.start(), exact_seconds(5));
  EXPECT_EQ(v.finish(), exact_seconds(25));
}

TEST(JobsCheck, TimeTolerance) {
  // 0.5 s early, running 0.25 s long, and overlapping by 0.5 s.
  const std::string csv = with_row(1, row("4", kDone, "9.5", "14.75", "0-3"));
  EXPECT_EQ(listed(check(swf_trace(), csv, true)),
            std::vector<std::string>{
                "3: 4: line 3 of the jobs file: job 4 started @ 9.5 which is before its submission time 10"});
  // The limit is inclusive and applies to each deviation by itself: the early start and the
  // overlap are 500000 microseconds off, the duration 250000. With one microsecond less the row
  // fails again.
  EXPECT_EQ(check(swf_trace(), csv, true, 500'000).verdict, Verdict::kPassed);
  EXPECT_EQ(check(swf_trace(), csv, true, 499'999).verdict, Verdict::kViolation);
}

// Rows of other workloads are left out when one is chosen; all are checked otherwise.
TEST(JobsCheck, ChosenWorkload) {
  const std::string csv = joined({kPassing[0], kPassing[1], row("1", kDone, "100", "110", "0-1", "w1"),
                                  kPassing[2], kPassing[3]});
  const Audit chosen = check(swf_trace(), csv, false, 0, "w0");
  EXPECT_EQ(chosen.verdict, Verdict::kPassed);
  EXPECT_EQ(note(chosen, "other_workload_rows").count, 1);
  EXPECT_EQ(chosen.lines_read, 4);
  // Without a choice rows are matched by id alone, so the workload name does not keep the two rows
  // of job 1 apart.
  EXPECT_EQ(listed(check(swf_trace(), csv)),
            std::vector<std::string>{"4: 1: line 4 of the jobs file: job 1 is on line 2 too"});
}

// Against a Batsim workload: its resources, its exact times, and jobs whose
// profile fixes no duration.
TEST(JobsCheck, AgainstAWorkload) {
  if (!reads_json_workloads()) GTEST_SKIP() << "a build without nlohmann-json";
  // An id may be a number or a string. Here nb_res 4 means processors 0 to 3, unlike MaxProcs 4 in
  // the trace above, which lets processor 4 through. The profile of job 2 gives work and no delay,
  // so there is no duration to compare.
  const std::string workload = R"({
    "nb_res": 4,
    "jobs": [
      {"id": 1, "subtime": 0.5, "res": 2, "profile": "short", "walltime": 12},
      {"id": "2", "subtime": 1, "res": 1, "profile": "compute"},
      {"id": 3, "subtime": 2, "res": 4, "profile": "short"}
    ],
    "profiles": {
      "short": {"type": "delay", "delay": 4.709164},
      "compute": {"type": "parallel_homogeneous", "cpu": 1e9, "com": 0}
    }
  })";
  std::string error;
  const std::optional<TaskFile> tasks = read_json_workload(workload, error);
  ASSERT_TRUE(tasks) << error;
  // Job 1 ends at 0.5 + 4.709164 = 5.209164 and job 3 at 9 + 4.709164 = 13.709164, exact to the
  // microsecond. Job 3 takes processor 3 at 9, the moment job 2 leaves it, which is no overlap.
  const std::string csv = joined({row("1", kDone, "0.500000", "5.209164", "0-1"),
                                  row("2", kDone, "1.000000", "9.000000", "3"),
                                  row("3", kDone, "9.000000", "13.709164", "0-3")});
  const Audit a = check(*tasks, csv);
  EXPECT_EQ(a.verdict, Verdict::kPassed) << (a.message ? *a.message : "");
  EXPECT_EQ(time_precision(a), TimePrecision::kMicroseconds);
  // This is job 2: its 8 seconds are noted as unchecked, and the verdict can still be passed.
  EXPECT_EQ(note(a, "unchecked_durations").count, 1);
  const std::string wrong = joined({row("1", kDone, "0.500000", "5.209165", "1-2"),
                                    row("2", kDone, "1.000000", "9.000000", "4"),
                                    row("3", kDone, "9.000000", "13.709164", "0-3"),
                                    row("8", kDone, "9.000000", "13.709164", "0-3")});
  EXPECT_EQ(listed(check(*tasks, wrong, true)),
            (std::vector<std::string>{
                "2: 1: line 2 of the jobs file: job 1 processed for 4.709165 which is different than "
                "required processing time 4.709164",
                "3: 2: line 3 of the jobs file: job 2 executed on processor 4 which is not below nb_res 4",
                "5: 8: line 5 of the jobs file: job 8 is not in the workload"}));
}

}  // namespace
}  // namespace tessivo
