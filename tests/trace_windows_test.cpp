#include "window/trace_windows.h"

#include <gtest/gtest.h>

#include "task_file/task_file.h"

namespace tessivo {
namespace {

// Five records, one skipped (a negative run time), ids out of file order,
// submit times not in id order, fields written with uneven blanks.
const std::string kWindowedTrace =
    "; Version: 2.2\n"
    "; MaxJobs: 6\n"
    "; MaxRecords: 6\n"
    "; MaxProcs: 8\n"
    "; UnixStartTime: 843480031\n"
    "1 100 5 10 2 -1 -1 2 20 -1 1 7 1 -1 1 -1 -1 -1\n"
    "3 150 0 -5 1 -1 -1 1 20 -1 1 8 1 -1 1 -1 -1 -1\n"
    "2  90  1  20   4 -1 -1 4 30 -1 1 8 1 -1 1 -1 -1 -1\n"
    "4 200 0 30 1 -1 -1 1 40 -1 1 9 1 -1 1 -1 2 5\n"
    "5 210 0 40 8 -1 -1 8 50 -1 1 9 1 -1 1 -1 -1 -1\n"
    "6 220 0 50 1 -1 -1 1 60 -1 1 9 1 -1 1 -1 -1 -1\n";

TraceWindows trace_windows_of(const std::string& text, TaskCount count = TaskCount::kHeader) {
  LineReader reader;
  reader.open_text(text);
  std::string error;
  std::optional<TraceWindows> windows = TraceWindows::read(reader, "t.swf", error, count);
  EXPECT_TRUE(windows) << error;
  return std::move(*windows);
}

TEST(TraceWindows, ConsecutiveTasksRenumberedAndShifted) {
  const TraceWindows windows = trace_windows_of(kWindowedTrace);
  // Task 3 was skipped: the tasks are 1, 2, 4, 5, 6.
  ASSERT_EQ(windows.tasks(), 5u);
  // Positions count the accepted tasks from 0 in id order, so the skipped task 3 takes none and id
  // 4 follows id 2.
  EXPECT_EQ(windows.id_at(2), 4);
  EXPECT_EQ(windows.position_of(4), 2u);
  EXPECT_FALSE(windows.position_of(3));
  // The window's earliest submit time, 90, becomes 0 though it is not the first task's: 100, 90
  // and 200 turn into 10, 0 and 110. The uneven blanks after the submit time stay.
  EXPECT_EQ(windows.window(0, 3),
            "; Version: 2.2\n"
            "; MaxJobs: 3\n"
            "; MaxRecords: 3\n"
            "; MaxProcs: 8\n"
            "; UnixStartTime: 843480031\n"
            "1 10 5 10 2 -1 -1 2 20 -1 1 7 1 -1 1 -1 -1 -1\n"
            "2 0  1  20   4 -1 -1 4 30 -1 1 8 1 -1 1 -1 -1 -1\n"
            "3 110 0 30 1 -1 -1 1 40 -1 1 9 1 -1 1 -1 2 5\n");

  // Read back, a window is a trace of its own: n its size, m the trace's.
  LineReader reader;
  // Ids 5 and 6, submitted at 210 and 220, read back as 0 and 10.
  const std::string last = windows.window(3, 2);
  reader.open_text(last);
  RefusalSink sink;
  const std::optional<TaskFile> tasks = read_task_file(reader, "w.swf", sink);
  ASSERT_TRUE(tasks);
  EXPECT_EQ(tasks->n, 2);
  EXPECT_EQ(tasks->m, 8);
  EXPECT_EQ(tasks->table[0].ready, 0);
  EXPECT_EQ(tasks->table[1].ready, 10);
}

TEST(TraceWindows, AHeaderWithoutTaskCountsGetsThem) {
  const std::string trace = "; MaxProcs: 4\n1 0 0 10 1\n2 5 0 10 1\n";
  const TraceWindows windows = trace_windows_of(trace, TaskCount::kRecords);
  // Position 1 is the second record: id 2 becomes 1 and submit time 5 becomes 0.
  EXPECT_EQ(windows.window(1, 1), "; MaxProcs: 4\n; MaxJobs: 1\n; MaxRecords: 1\n1 0 0 10 1\n");
}

TEST(TraceWindows, TaskZeroIsOneOfTheTasks) {
  // Ids from 0, as some traces number their jobs; n is the header's.
  const std::string trace = "; MaxJobs: 2\n; MaxProcs: 4\n0 7 0 10 1\n1 9 0 10 1\n2 9 0 10 1\n";
  const TraceWindows windows = trace_windows_of(trace);
  ASSERT_EQ(windows.tasks(), 3u);
  EXPECT_EQ(windows.id_at(0), 0);
  EXPECT_EQ(windows.window(0, 2), "; MaxJobs: 2\n; MaxProcs: 4\n1 0 0 10 1\n2 2 0 10 1\n");
}

TEST(TraceWindows, ARefusedTraceHasNoWindows) {
  LineReader reader;
  reader.open_text("; MaxProcs: 4\n1 0 0 10 1\n");
  std::string error;
  // Without kRecords the missing task counts refuse the trace, and the error must name it.
  EXPECT_FALSE(TraceWindows::read(reader, "t.swf", error));
  EXPECT_NE(error.find("t.swf"), std::string::npos) << error;
}

}  // namespace
}  // namespace tessivo
