/*
 * Checks an SWF log, used as a schedule, against the trace it was made from. Each test joins log
 * lines into a text, runs it through check_log() and looks at the verdict, the message and the
 * violations. A record's start is its submission time plus its wait, and as a log names no
 * processors, the checker counts how many are busy at a time and places the jobs itself. The tests
 * cover the faults of single records, the over-subscribed machine, the processors chosen and a
 * byte order mark before the first line.
 */
#include "swf_log/swf_log_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "formats/input_formats.h"

namespace tessivo {
namespace {

// Four processors (processors 0 to 3 hold jobs: a log is counted against
// MaxProcs itself); jobs 1 and 2 of two processors each at 0, job 3 of all
// four at 5; job 4 takes no time and job 5 no processor, so neither needs a
// place; job 6 asks for five processors, more than the machine has.
const std::string kLoggedTrace =
    "; MaxJobs: 6\n; MaxRecords: 6\n; MaxProcs: 4\n"
    "1  0 -1 10 2 -1 -1 2 20 -1 1 7\n"
    "2  0 -1 10 2 -1 -1 2 20 -1 1 8\n"
    "3  5 -1 20 4 -1 -1 4 30 -1 1 7\n"
    "4 10 -1  0 1 -1 -1 1 10 -1 1 7\n"
    "5 12 -1  8 0 -1 -1 1 10 -1 1 7\n"
    "6 40 -1  5 5 -1 -1 5 10 -1 1 7\n";

// A log of the trace: its records with the waits filled in, in the trace's
// order. Job 3 starts at 10, when jobs 1 and 2 end; job 6 stays out.
const std::string kLogHead = "; Version: 2.2\n; MaxProcs: 4\n";
// The first five fields are the id, submission time, wait, run time and processor count. Jobs 1
// and 2 both run from 0 to 10 and together fill the four processors.
const std::string kLogJob1 = "1  0  0 10 2 -1 -1 2 20 -1 1 7\n";
const std::string kLogJob2 = "2  0  0 10 2 -1 -1 2 20 -1 1 8\n";
// Submitted at 5 with a wait of 5, so it starts at 10 and ends at 30.
const std::string kLogJob3 = "3  5  5 20 4 -1 -1 4 30 -1 1 7\n";
// The wait of -1 gives no start, which is no fault here as the job takes no time.
const std::string kLogJob4 = "4 10 -1  0 1 -1 -1 1 10 -1 1 7\n";
const std::string kLogJob5 = "5 12  3  8 0 -1 -1 1 10 -1 1 7\n";

// The trace without job 6, which no log can place.
std::string placeable_trace() { return kLoggedTrace.substr(0, kLoggedTrace.find("6 40")); }

Audit check_log(const std::string& trace, const std::string& log, bool all = false,
            std::vector<std::vector<ProcessorRange>>* placed = nullptr) {
  const TaskFile tasks = testing_support::read_trace(trace);
  LineReader file;
  file.open_text(log);
  AuditOptions options;
  options.all = all;
  if (placed != nullptr) {
    // The pointer is captured by value, and the vector it points to must outlive the check.
    // Without it the callback stays unset.
    options.on_passed = [placed](std::size_t, const ScheduledTask&, const std::vector<ProcessorRange>& ranges) {
      placed->push_back(ranges);
    };
  }
  return check_schedule_file(tasks, file, options);
}

TEST(SwfLog, ChecksEachRecordAndTheMachine) {
  struct Case {
    const char* what;
    std::string log;
    Verdict verdict;
    std::string message;
    // kNone means that the case has no violation to look at, as for passed and incomplete
    // schedules.
    Violation::Kind kind = Violation::Kind::kNone;
  };
  const std::string trace = placeable_trace();
  const Case cases[] = {
      {"a whole schedule, comments and blank lines anywhere", kLogHead + kLogJob1 + "\n; a comment\n" + kLogJob2 + kLogJob3 + kLogJob4 + kLogJob5,
       Verdict::kPassed, ""},
      {"in any order", kLogHead + kLogJob3 + kLogJob2 + kLogJob1, Verdict::kPassed, ""},
      {"a job that ends as another starts on its processors", kLogHead + kLogJob1 + kLogJob2 + kLogJob3, Verdict::kPassed, ""},
      {"a wait of -1: no start, the task is missing", kLogHead + kLogJob1 + "2  0 -1 10 2 -1 -1 2 20 -1 1 8\n" + kLogJob3,
       Verdict::kIncomplete, "too few jobs in the SWF log"},
      {"a task without a record in the log", kLogHead + kLogJob1 + kLogJob3, Verdict::kIncomplete, "too few jobs in the SWF log"},
      {"more processors busy than the machine has",
       kLogHead + kLogJob1 + kLogJob2 + "3  5  4 20 4 -1 -1 4 30 -1 1 7\n", Verdict::kViolation,
       "line 5 of the SWF log: job 3 starts @ 9, when 8 processors are busy, more than the 4 of the "
       "machine: jobs 1 2 3",
       Violation::Kind::kOversubscribed},
      {"a start before the ready time", kLogHead + kLogJob1 + kLogJob2 + "3  0  4 20 4 -1 -1 4 30 -1 1 7\n",
       Verdict::kViolation, "line 5 of the SWF log: job 3 started @ 4 which is before its submission time 5",
       Violation::Kind::kBeforeReady},
      {"a run time other than the trace's", kLogHead + "1  0  0 11 2 -1 -1 2 20 -1 1 7\n" + kLogJob2 + kLogJob3,
       Verdict::kViolation,
       "line 3 of the SWF log: job 1 ran for 11 which is different than its run time 10 in the task file",
       Violation::Kind::kWrongDuration},
      {"a processor count other than the trace's", kLogHead + kLogJob1 + "2  0  0 10 1 -1 -1 2 20 -1 1 8\n" + kLogJob3,
       Verdict::kViolation, "line 4 of the SWF log: job 2 got 1 processors while required 2",
       Violation::Kind::kProcessorCount},
      {"a job twice", kLogHead + kLogJob1 + kLogJob2 + kLogJob1 + kLogJob3, Verdict::kViolation,
       "line 5 of the SWF log: job 1 is on line 3 too", Violation::Kind::kNamedTwice},
      {"an id above n", kLogHead + kLogJob1 + kLogJob2 + kLogJob3 + "9 0 0 10 1\n", Verdict::kViolation,
       "line 6 of the SWF log: job 9 has identifier greater than the number of records/jobs",
       Violation::Kind::kIdAboveN},
      {"a field that is not a whole number", kLogHead + "1 0 0.5 10 2\n", Verdict::kViolation,
       "line 3 of the SWF log: field 3 is not a whole number", Violation::Kind::kField},
      {"a record that ends early", kLogHead + "1 0 0 10\n", Verdict::kViolation,
       "line 3 of the SWF log: field 5 is missing", Violation::Kind::kField},
      {"a wait beyond 10^12 s, the farthest time a schedule holds",
       kLogHead + "1 0 1000000000001 10 2\n", Verdict::kViolation,
       "line 3 of the SWF log: field 3 is out of range", Violation::Kind::kField},
      {"the first violation by line, not by time",
       kLogHead + "2  0 10 10 2 -1 -1 2 20 -1 1 8\n" + kLogJob1 + "3  5 10 20 4 -1 -1 4 30 -1 1 7\n" + "1 0 0 10 2\n",
       Verdict::kViolation,
       "line 5 of the SWF log: job 3 starts @ 15, when 6 processors are busy, more than the 4 of the "
       "machine: jobs 2 3",
       Violation::Kind::kOversubscribed},
  };
  for (const Case& c : cases) {
    const Audit audit = check_log(trace, c.log);
    EXPECT_EQ(audit.verdict, c.verdict) << c.what;
    EXPECT_EQ(audit.message.value_or(""), c.message) << c.what;
    if (c.kind != Violation::Kind::kNone) {
      // Stops the test here, since front() on an empty list is undefined.
      ASSERT_FALSE(audit.violations.empty()) << c.what;
      EXPECT_EQ(audit.violations.front().kind(), c.kind) << c.what;
    }
  }
}

TEST(SwfLog, AJobWiderThanTheMachineOversubscribesItAlone) {
  // Jobs 1 to 3 have all ended by 30, so at 40 job 6 is the only one running and the only one the
  // message names.
  const Audit audit = check_log(kLoggedTrace, kLogHead + kLogJob1 + kLogJob2 + kLogJob3 + "6 40 0 5 5 -1 -1 5 10 -1 1 7\n");
  EXPECT_EQ(audit.message, "line 6 of the SWF log: job 6 starts @ 40, when 5 processors are busy, more than "
                           "the 4 of the machine: jobs 6");
  const LineViolation& v = audit.violations.front();
  // The count is of busy processors, 5, not of jobs.
  EXPECT_EQ(v.violation.count, 5);
  EXPECT_EQ(v.start(), exact_seconds(40));
  // The start, 40 + 0, plus the run time of 5.
  EXPECT_EQ(v.finish(), exact_seconds(45));
  EXPECT_EQ(v.violation.ready, exact_seconds(40));
  EXPECT_EQ(v.violation.width, 5);
}

TEST(SwfLog, TheMachineIsCheckedUpToItsFirstOversubscribedInstant) {
  // Job 3 over-subscribes at 9: it and job 7, which starts later, are
  // placed nowhere; with --all, job 8's own fault (line 7) is found too, and
  // the instant stays one violation, the same first one as without --all.
  const std::string trace =
      "; MaxJobs: 8\n; MaxRecords: 8\n; MaxProcs: 4\n" + placeable_trace().substr(placeable_trace().find("1  0")) +
      "7 10 -1 10 4 -1 -1 4 10 -1 1 7\n8 10 -1 10 1 -1 -1 1 10 -1 1 7\n";
  // Job 7 starts at 10 + 2 = 12, after the over-subscribed instant at 9. Job 8 takes two
  // processors where the trace asks for one, a fault that shows without placing any job.
  const std::string log = kLogHead + kLogJob1 + kLogJob2 + "3  5  4 20 4 -1 -1 4 30 -1 1 7\n" +
                          "7 10 2 10 4 -1 -1 4 10 -1 1 7\n8 10 2 10 2 -1 -1 1 10 -1 1 7\n";
  const Audit all = check_log(trace, log, true);
  ASSERT_EQ(all.violations.size(), 2u);
  EXPECT_EQ(all.violations[0].kind(), Violation::Kind::kOversubscribed);
  EXPECT_EQ(all.violations[0].line(), 5);
  EXPECT_EQ(all.violations[1].kind(), Violation::Kind::kProcessorCount);
  // The tasks with a violation and those left unplaced are not among the scheduled ones.
  EXPECT_EQ(all.scheduled.size(), 2u);  // jobs 1 and 2
  const Audit first = check_log(trace, log);
  // Without --all the check ends with one violation, and its message must be the first one found
  // with --all.
  ASSERT_EQ(first.violations.size(), 1u);
  EXPECT_EQ(first.message, all.violations[0].message);
}

TEST(SwfLog, JobsAreDrawnOnTheLowestFreeProcessors) {
  const std::string trace =
      "; MaxJobs: 4\n; MaxRecords: 4\n; MaxProcs: 6\n"
      "1 0 -1 10 2\n2 0 -1 20 2\n3 0 -1 5 3\n4 0 -1 10 2\n";
  std::vector<std::vector<ProcessorRange>> placed;
  // Turns the ranges into standard pairs, which compare with == and which the test library can
  // print on a failure.
  const auto pairs = [](const std::vector<ProcessorRange>& ranges) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const ProcessorRange& range : ranges) out.emplace_back(range.first, range.last);
    return out;
  };
  // The starts are 0, 0, 10 and 15. Job 2 keeps 2-3 until 20, so at 10 the free processors are 0,
  // 1, 4 and 5.
  const Audit audit = check_log(trace, kLogHead + "1 0 0 10 2\n2 0 0 20 2\n3 0 10 5 3\n4 0 15 10 2\n", false, &placed);
  ASSERT_EQ(audit.verdict, Verdict::kPassed) << audit.message.value_or("");
  // Guards the indexing below. The callback appends in the order in which it is called, and here
  // placed[k] belongs to job k + 1.
  ASSERT_EQ(placed.size(), 4u);
  // Jobs 1 and 2 start together on 0-1 and 2-3. At 10 job 1 gives 0-1
  // back, and job 3 takes them with 4, the lowest three free. At 15 job 3
  // ends, and job 4 takes 0-1 again.
  EXPECT_EQ(pairs(placed[0]), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
  EXPECT_EQ(pairs(placed[1]), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 3}}));
  // Three processors in two ranges, because job 2 still holds 2-3 between them.
  EXPECT_EQ(pairs(placed[2]), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {4, 4}}));
  EXPECT_EQ(pairs(placed[3]), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
}

TEST(SwfLog, RecognisedByItsFirstLineThroughAByteOrderMark) {
  // The three bytes stand before the first semicolon. If they were taken as part of the line, the
  // log would not be recognised by it.
  const Audit marked = check_log(placeable_trace(), "\xEF\xBB\xBF" + kLogHead + kLogJob1 + kLogJob2 + kLogJob3);
  EXPECT_EQ(marked.verdict, Verdict::kPassed) << marked.message.value_or("");
}

}  // namespace
}  // namespace tessivo
