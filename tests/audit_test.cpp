#include "audit/audit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "cli/checker_command.h"
#include "io/file_messages.h"

namespace tessivo {
namespace {

using testing_support::listed;

// Tasks 1 to 6 on processors 0 to 4; task 3 takes no time.
const std::string kTrace =
    "; MaxJobs: 6\n; MaxNodes: 4\n; MaxProcs: 4\n"
    "1 0 0 10 2\n2 5 0 20 1\n3 0 0 0 1\n4 100 0 50 2\n5 0 0 10 1\n6 0 0 10 1\n";

Audit audit(const std::string& trace, const std::string& schedule, bool all) {
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  AuditOptions options;
  options.all = all;
  return audit_readers(task_file, schedule_file, "t.swf", options);
}

// tessivo's report on the same files.
std::string tessivo_report(const std::string& trace, const std::string& schedule) {
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  Report out;
  try {
    check_files(task_file, schedule_file, "t.swf", out);
  } catch (const ReadError& error) {
    report_read_error(out, error);
  }
  out.flush();
  return out.text();
}

TEST(Audit, EveryViolationWithAll) {
  const std::string schedule =
      "1 0 10 1 2\n"     // 1 passes
      "2 4 24 1\n"       // 2 before its ready time
      "2 10 30 1\n"      // 3 passes: the failed line named nothing
      "5 5 15 3 2\n"     // 4 overlaps task 1 on 2, after 3 was probed
      "6 5 15 3\n"       // 5 passes: line 4 entered nothing on 3
      "19 0 10 1\n"      // 6 id above n
      "x 0 10 1\n"       // 7 not a number
      "4 100 150 4 4\n"  // 8 the same processor twice
      "1 0 10 0 1\n"     // 9 named twice
      "5 0 9 0\n"        // 10 wrong duration
      "5 0 10 0 5\n"     // 11 processor above m
      "5 0 10 -1\n"      // 12 processor below 0
      "5 20 30 0 4\n"    // 13 too many processors
      "0 0 10 4\n"       // 14 no record
      "5 20 30 0\n";     // 15 is past n lines: never read
  // n = 14: the fifteenth line is never read.
  const std::string trace = "; MaxJobs: 14\n; MaxNodes: 4\n; MaxProcs: 4\n"
                                "1 0 0 10 2\n2 5 0 20 1\n3 0 0 0 1\n4 100 0 50 2\n5 0 0 10 1\n"
                                "6 0 0 10 1\n14 0 0 1 1\n";
  Audit a = audit(trace, schedule, true);
  EXPECT_EQ(a.verdict, Verdict::kViolation);
  EXPECT_EQ(a.lines_read, 14);
  EXPECT_EQ(listed(a), (std::vector<std::string>{
                           "2: 2: task 2 started @ 4which is before its ready time 5",
                           "4: 5: task 5 overlaps on processor 2 with task 1 in interval [5,15]",
                           "6: 19: task 19 has identifier greater than the number of records/jobs, "
                           "exiting",
                           "7: -: line 7 of the schedule file: field 1 is not a number",
                           "8: 4: task 4 overlaps on processor 4 with task 4 in interval [100,150]",
                           "9: 1: task 1 is scheduled more than once, exiting",
                           "10: 5: task 5 processed for 9 which is different than required "
                           "processing time 10",
                           "11: 5: task 5 executed on processor 5 which is bigger than MaxProcs 4",
                           "12: 5: task 5 executed on processor -1 which is less than 0",
                           "13: 5: task 5 got 2 processors while required 1",
                           "14: 0: task 0 has no record in the task file, exiting",
                       }));
  EXPECT_EQ(a.message, a.violations.front().message);
  ASSERT_EQ(a.scheduled.size(), 3u);
  EXPECT_EQ(a.scheduled[2].id, 6);
  EXPECT_TRUE(a.missing_tasks.empty());  // listed only for an incomplete schedule
  // Tasks 4, 5 and 14 never passed (3 takes no time): their ready times.
  EXPECT_EQ(a.unstarted_ready, (std::vector<ExactTime>{exact_seconds(100), 0, 0}));

  // Without --all: tessivo's first violation, and nothing after it is read.
  a = audit(trace, schedule, false);
  EXPECT_EQ(listed(a), std::vector<std::string>{
                           "2: 2: task 2 started @ 4which is before its ready time 5"});
  EXPECT_EQ(a.lines_read, 2);
  EXPECT_EQ(a.exit_status(), 1);
}

TEST(Audit, VerdictsAndMessagesAreTessivos) {
  struct Case {
    const char* name;
    std::string trace;
    std::string schedule;
    Verdict verdict;
  };
  const Case cases[] = {
      {"feasible", kTrace, "1 0 10 1 2\n2 10 30 1\n4 100 150 3 4\n5 0 10 3\n6 0 10 4\n",
       Verdict::kPassed},
      {"overlap after an echo", kTrace, "1 0 10 1 2\n2 5 25 2\n", Verdict::kViolation},
      {"a processor above m", kTrace, "1 0 10 1 7\n", Verdict::kViolation},
      {"incomplete", kTrace, "1 0 10 1 2\n", Verdict::kIncomplete},
      {"missing header key", "; MaxProcs: 4\n1 0 0 1 1\n", "", Verdict::kError},
      {"number out of range", "; MaxJobs: 9999999999\n", "", Verdict::kError},
      {"broken compressed schedule", kTrace, std::string("\x1f\x8b", 2) + "junk", Verdict::kError},
  };
  for (const Case& c : cases) {
    const Audit a = audit(c.trace, c.schedule, false);
    EXPECT_EQ(a.verdict, c.verdict) << c.name;
    const std::string report = tessivo_report(c.trace, c.schedule);
    EXPECT_EQ(a.exit_status(), report.ends_with("found no problem \n") ? 0 : 1) << c.name;
    if (c.verdict == Verdict::kViolation || c.verdict == Verdict::kError) {
      // The message is tessivo's last one, without the white space around it.
      ASSERT_TRUE(a.message.has_value()) << c.name;
      EXPECT_NE(report.find(*a.message), std::string::npos) << c.name;
      EXPECT_TRUE(report.ends_with(*a.message + "\n") || report.ends_with(*a.message + " \n"))
          << c.name << ": " << report;
    }
  }
}

TEST(Audit, IncompleteListsEveryMissingTask) {
  // tessivo lists missing tasks only up to the largest id named; the audit
  // lists all of them. Task 3 takes no time and needs no line.
  const Audit a = audit(kTrace, "2 10 30 1\n", false);
  EXPECT_EQ(a.verdict, Verdict::kIncomplete);
  EXPECT_EQ(a.message, "too  few tasks in the schedule file");
  EXPECT_EQ(a.missing_tasks, (std::vector<std::int32_t>{1, 4, 5, 6}));
  EXPECT_EQ(a.m, 4);
  EXPECT_EQ(a.n, 6);
}

}  // namespace
}  // namespace tessivo
