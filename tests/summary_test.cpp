#include "text_output/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "compare/compared_schedule.h"
#include "text_output/table_forms.h"

namespace tessivo {
namespace {

// Three tasks on processors 0 to 4: waits 0, 5 and 30, so the means and the
// utilization have more digits than the summary shows.
const std::string kSummaryTrace =
    "; MaxJobs: 3\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 2\n2 5 0 20 1\n3 0 0 3 3\n";
const std::string kSchedule = "1 0 10 0 1\n2 10 30 0\n3 30 33 0 1 2\n";

Audit audit_of(const std::string& trace, const std::string& schedule) {
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  return audit_readers(task_file, schedule_file, "t.swf", AuditOptions{});
}

std::string summary_of(const Audit& audit) {
  return readable_summary(audit, compute_metrics(audit.scheduled, audit.m.value_or(0), 10));
}

// Counts and sums in full, measures with four significant digits.
TEST(ReadableSummary, ExactBytes) {
  EXPECT_EQ(summary_of(audit_of(kSummaryTrace, kSchedule)),
            "verdict: passed\n"
            "\n"
            "processors (m)  4\n"
            "task count (n)  3\n"
            "lines read      3\n"
            "tasks           3\n"
            "area            49\n"
            "first_submit    0\n"
            "first_start     0\n"
            "last_finish     33\n"
            "makespan        33\n"
            "utilization     0.3712\n"  // 49 / (4 * 33)
            "sum_completion  73\n"
            "sum_turnaround  68\n"
            "\n"
            "                  mean   median  max\n"
            "wait              11.67  5       30\n"             // 35 / 3
            "turnaround        22.67  25      33\n"             // 68 / 3
            "slowdown          4.417  1.25    11   over 3 tasks with p > 0\n"  // (1 + 1.25 + 11) / 3
            "bounded_slowdown  1.85   1.25    3.3  tau 10\n");  // (1 + 1.25 + 3.3) / 3
}

// A file that cannot be read or a refused header: the verdict and the
// message alone, no table of dashes.
TEST(ReadableSummary, ErrorIsVerdictAndMessageAlone) {
  EXPECT_EQ(summary_of(audit_of("; nothing\n", kSchedule)),
            "verdict: error\n"
            "message: can't find  MaxProcs  MaxJobsin file t.swfheader\n");
  EXPECT_EQ(summary_of(audit_files("no_such_folder/t.swf", "no_such_folder/s.txt", AuditOptions{})),
            "verdict: error\n"
            "message: file no_such_folder/t.swf does not exist\n");
  // Broken compressed data after good lines is an error too.
  const std::string broken = "\x1f\x8b\x08\x00garbage";
  EXPECT_EQ(summary_of(audit_of(kSummaryTrace, broken)),
            "verdict: error\n"
            "message: file text: compressed data is corrupt or truncated\n");
}

ComparedSchedule compared(std::string label, Audit audit) {
  Metrics metrics = compute_metrics(audit.scheduled, audit.m.value_or(0), 10);
  return {std::move(label), "", std::move(audit), metrics};
}

// A comparison keeps the row of a schedule in error beside those that were
// checked; when every one is in error, the verdicts are all.
TEST(ComparisonSummary, SchedulesInError) {
  std::vector<ComparedSchedule> mixed;
  mixed.push_back(compared("good", audit_of(kSummaryTrace, kSchedule)));
  mixed.push_back(compared("gone", audit_files("t.swf", "no_such_folder/s.txt", AuditOptions{})));
  const std::string summary = comparison_summary(mixed, comparison_table(mixed));
  EXPECT_TRUE(summary.starts_with("good:  passed\n"
                                  "gone:  error   file t.swf does not exist\n"
                                  "\n"
                                  "schedule  tasks"))
      << summary;
  EXPECT_NE(summary.find("\ngone         0   "), std::string::npos) << summary;

  std::vector<ComparedSchedule> failed;
  failed.push_back(compared("one", audit_of("; nothing\n", kSchedule)));
  failed.push_back(compared("two", audit_of("; nothing\n", kSchedule)));
  EXPECT_EQ(comparison_summary(failed, comparison_table(failed)),
            "one:  error  can't find  MaxProcs  MaxJobsin file t.swfheader\n"
            "two:  error  can't find  MaxProcs  MaxJobsin file t.swfheader\n");
}

}  // namespace
}  // namespace tessivo
