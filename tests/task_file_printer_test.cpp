/*
 * Pins the exact text that TaskFilePrinter writes for each event of reading a task file. Every
 * case holds a function that sends one event to a TaskFileSink, and the loop at the end gives it a
 * fresh printer and compares the report's text with the expected bytes. Two helpers build the
 * problems passed to refused(): one for missing header keys, one for a number out of range.
 */
#include "task_file/task_file_printer.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// Leaves kind at its default, which has to be the missing-keys kind for the header cases below to
// hold.
TaskFileProblem missing(bool processors, bool task_count, std::string file_name) {
  TaskFileProblem problem;
  problem.lacks_processors = processors;
  problem.lacks_task_count = task_count;
  problem.file_name = std::move(file_name);
  return problem;
}

TaskFileProblem out_of_range(std::int64_t line, std::int64_t field) {
  TaskFileProblem problem;
  problem.kind = TaskFileProblem::Kind::kOutOfRange;
  problem.line = line;
  problem.field = field;
  return problem;
}

// Each event as tessivo's report prints it, byte for byte.
TEST(TaskFilePrinter, PrintsEachEventAsTheReportHasIt) {
  struct Case {
    const char* name;
    // Takes the base class, so a case can use only what the reader itself can call.
    std::function<void(TaskFileSink&)> tell;
    std::string expected;
  };
  // Spacing is part of what is compared, trailing blanks included. The number after "choosing" is
  // the event's third argument. A file name of "-" is printed as standard input.
  const Case cases[] = {
      {"processor counts", [](TaskFileSink& s) { s.processor_counts_differ(4, -2, 4); },
       "Warning: MaxNodes=4 different than MaxProcs=-2 choosing 4 as processor number\n"},
      {"task counts", [](TaskFileSink& s) { s.task_counts_differ(900, 1000, 900); },
       "Warning: MaxRecords=900 different than MaxJobs=1000 choosing 900 as task number\n"},
      {"skipped record",
       [](TaskFileSink& s) { s.record_skipped(TaskRecord{-7, 5, -1, 2147483647}, 12); },
       "skipping 12 id:-7 r_j:5 p_j:-1 size_j:2147483647\n"},
      {"early end", [](TaskFileSink& s) { s.ended_early(3); },
       "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to the last "
       "id found: 3\n"},
      {"counts",
       [](TaskFileSink& s) {
         // The nonzero count is not passed in; the printer derives it as 301914 - 6374 = 295540.
         RecordCounts counts;
         counts.accepted = 301914;
         counts.zero_time = 6374;
         counts.skipped = 10912;
         s.records_read(773138, counts);
       },
       "read up to task id: 773138 total tasks: 301914 zero processing time tasks: 6374 "
       "nonzero tasks: 295540 skipped: 10912\n"},
      {"header without MaxProcs",
       [](TaskFileSink& s) { s.refused(missing(true, false, "t.swf")); },
       "can't find  MaxProcs in file t.swfheader \n"},
      {"header without MaxJobs", [](TaskFileSink& s) { s.refused(missing(false, true, "a/t")); },
       "can't find  MaxJobsin file a/theader \n"},
      {"header of standard input without either",
       [](TaskFileSink& s) { s.refused(missing(true, true, "-")); },
       "can't find  MaxProcs  MaxJobsin the header of standard input \n"},
      {"number out of range", [](TaskFileSink& s) { s.refused(out_of_range(2, 5)); },
       "line 2 of the task file: field 5 is out of range\n"},
  };
  for (const Case& c : cases) {
    Report out;
    TaskFilePrinter printer(out);
    c.tell(printer);
    // The report has to be flushed before its text is read, or output still held back could be
    // absent from the comparison.
    out.flush();
    EXPECT_EQ(out.text(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tessivo
