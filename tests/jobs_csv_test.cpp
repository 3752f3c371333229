/*
 * Runs small task files and schedules through audit_readers, whose on_passed callback hands each
 * passing run to JobsCsv as a row. The finished text is parsed back by a small CSV reader, so the
 * tests compare cell values and not the quoting around them. The quoting itself and the workload
 * name taken from a path are tested on their own.
 */
#include "text_output/jobs_csv.h"
#include "text_output/csv_field.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// Reads CSV text back: rows of fields, quoted fields unquoted.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  // Starts with one row of one empty field, so rows.back().back() exists before the first
  // character is read.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // Taken afresh for each character, since adding a field or a row can move the strings.
    std::string& field = rows.back().back();
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and its second half is skipped: "a,""b"""
      // reads as a,"b".
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
        field += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      field += c;
    }
  }
  // A last row without a line feed would be dropped here, so the text has to end in one.
  rows.pop_back();  // after the last line end
  return rows;
}

TEST(JobsCsv, RowsReadBack) {
  const std::string trace =
      "; MaxJobs: 4\n; MaxNodes: 8\n; MaxProcs: 8\n1 0 0 10 4\n2 5 0 0 2\n3 2 0 6 1\n"
      "4 0 0 1 1\n";
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text("1 4 14 7 1 2 3\n2 5 5 6 6\n3 0 6 1\n3 14 20 0\n");
  Report out;
  JobsCsv jobs(out, "data/my,trace.swf.zst");
  AuditOptions options;
  options.all = true;
  options.on_passed = [&](std::size_t, const ScheduledTask& run,
                          const std::vector<ProcessorRange>& processors) {
    jobs.row(run, processors);
  };
  const Audit audit = audit_readers(task_file, schedule_file, "t.swf", options);
  out.flush();
  ASSERT_EQ(audit.violations.size(), 1u);  // line 3 starts before its ready time

  const auto rows = read_csv(out.text());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].size(), 17u);
  EXPECT_EQ(rows[0][0], "job_id");
  EXPECT_EQ(rows[0][14], "allocated_resources");
  // Job 1 is submitted at 0 and runs from 4 to 14, so it waits 4 and takes 14 in all, a stretch of
  // 14 / 10 = 1.4. Its processors 7 1 2 3 come out sorted, with neighbours joined.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "my,trace", "rigid", "0", "4", "10", "1",
                                               "COMPLETED_SUCCESSFULLY", "4", "10", "14", "4",
                                               "14", "1.4", "1-3 7", "-1", ""}));
  // A task of time 0 has no stretch, and its processor listed twice counts once.
  EXPECT_EQ(rows[2][13], "");
  EXPECT_EQ(rows[2][14], "6");
  EXPECT_EQ(rows[3][0], "3");
  // Job 3 is submitted at 2 and ends at 20, which makes 18, and 18 / 6 gives a stretch of 3.
  EXPECT_EQ(rows[3][12], "18");
  EXPECT_EQ(rows[3][13], "3");
}

// requested_time is the walltime the job asked for, field 9, where it is
// above 0; otherwise (0, -1, absent) the run time.
TEST(JobsCsv, RequestedTimeIsTheRecordsWhereItHasOne) {
  // Field 9 is 3600, 0, -1 and absent in turn; each run time is 10.
  const std::string trace =
      "; MaxJobs: 4\n; MaxProcs: 4\n"
      "1 0 0 10 1 -1 -1 1 3600 -1 1 1\n"
      "2 0 0 10 1 -1 -1 1 0 -1 1 1\n"
      "3 0 0 10 1 -1 -1 1 -1 -1 1 1\n"
      "4 0 0 10 1\n";
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text("1 0 10 0\n2 0 10 1\n3 0 10 2\n4 0 10 3\n");
  Report out;
  JobsCsv jobs(out, "t.swf");
  AuditOptions options;
  options.on_task_file = [&](const TaskFile& tasks) { jobs.start(tasks); };
  options.on_passed = [&](std::size_t, const ScheduledTask& run,
                          const std::vector<ProcessorRange>& processors) {
    jobs.row(run, processors);
  };
  audit_readers(task_file, schedule_file, "t.swf", options);
  out.flush();
  std::vector<std::string> requested;
  for (const auto& row : read_csv(out.text())) requested.push_back(row[5]);
  EXPECT_EQ(requested, (std::vector<std::string>{"requested_time", "3600", "10", "10", "10"}));
}

TEST(JobsCsv, WorkloadNames) {
  // The directory goes first, then a compression suffix, then .swf. Other dots stay, as in
  // 2.1-cln.
  EXPECT_EQ(workload_name("traces/KTH-SP2-log.swf.gz"), "KTH-SP2-log");
  EXPECT_EQ(workload_name("CEA-Curie-2011-2.1-cln.swf"), "CEA-Curie-2011-2.1-cln");
  EXPECT_EQ(workload_name("/a/b/plain"), "plain");
  EXPECT_EQ(workload_name(".hidden.zst"), ".hidden");
}

// The jobs table quotes a space (its processors are "1-3 7"); the comparison
// table's labels keep theirs bare, as they always were.
TEST(CsvField, QuotingRules) {
  struct Case {
    const char* field;
    const char* separators;
    const char* separators_and_space;
  };
  // Among these cases a space alone tells the two modes apart.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"1-3 7", "1-3 7", "\"1-3 7\""},
      {"a,\"b\"", "\"a,\"\"b\"\"\"", "\"a,\"\"b\"\"\""},
      {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv_field(c.field, CsvQuoting::kSeparators), c.separators) << c.field;
    EXPECT_EQ(csv_field(c.field, CsvQuoting::kSeparatorsAndSpace), c.separators_and_space) << c.field;
  }
}

}  // namespace
}  // namespace tessivo
