#include "run/run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "four_tasks.h"
#include "io/line_reader.h"
#include "run/run_documents.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;

// A schedule held as text: a kind of source the run has never seen, plugged
// in by implementing the interface alone.
class TextSource final : public ScheduleSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  const std::string& name() const override { return name_; }
  std::uint64_t memory_estimate(std::int32_t) const override { return 1; }
  Audit check(const TaskFile& tasks, const AuditOptions& options) override {
    LineReader reader;
    reader.open_text(text_);
    return audit_schedule(tasks, reader, options);
  }

 private:
  std::string text_;
  std::string name_ = "text";
};

// Counts what a run tells its observers.
struct CountingObserver : RunObserver {
  int traces = 0;
  std::vector<std::vector<std::size_t>> lines{3};
  void trace_read(const TaskFile&) override { ++traces; }
  bool wants_lines() const override { return true; }
  void passed(std::size_t schedule, std::size_t index, const ScheduledTask&,
              std::span<const ProcessorRange>) override {
    lines[schedule].push_back(index);
  }
};

// The JSON document of schedule `k` of `result`, as a run of it alone
// writes it.
std::string json_of(const RunResult& result, std::size_t k) {
  RunResult alone = result;
  alone.schedules = {result.schedules[k]};
  alone.names = {result.names[k]};
  Report out;
  RunDocuments documents(1, result.trace, {});
  documents.add(DocumentKind::kJson, out, "");
  documents.finish(alone);
  out.flush();
  return out.text();
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tessivo_run_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    write("trace.swf", kFourTaskTrace);
    write("plan.schedule", kFourTaskSchedule);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  static ScheduleRows rows_of_four_tasks() {
    ScheduleRows rows;
    const std::int32_t lines[][3] = {{1, 0, 10}, {2, 10, 30}, {3, 7, 7}, {4, 100, 150}};
    const std::vector<std::vector<std::int32_t>> processors = {{1, 2}, {1}, {3}, {3, 4}};
    for (std::size_t k = 0; k < 4; ++k) {
      rows.id.push_back(lines[k][0]);
      rows.start.push_back(lines[k][1]);
      rows.finish.push_back(lines[k][2]);
      rows.processors.insert(rows.processors.end(), processors[k].begin(), processors[k].end());
      rows.offsets.push_back(static_cast<std::int64_t>(rows.processors.size()));
    }
    rows.settle();
    return rows;
  }

  fs::path folder_;
};

// The same schedule from a file, from rows and from a source the run does
// not know: one trace read, the same verdict, metrics and JSON each.
TEST_F(RunTest, EverySourceOfOneScheduleGivesTheSameResult) {
  const ScheduleRows rows = rows_of_four_tasks();
  tessivo::Run run(TraceInput(path("trace.swf")), RunSettings{});
  run.add_schedule(schedule_file_source(path("plan.schedule")), "file");
  run.add_schedule(schedule_rows_source(rows, "rows"), "rows");
  run.add_schedule(std::make_unique<TextSource>(kFourTaskSchedule), "text");
  CountingObserver observer;
  run.add_observer(observer);
  const RunResult result = run.execute();

  EXPECT_EQ(observer.traces, 1);
  EXPECT_EQ(result.m, 4);
  EXPECT_EQ(result.n, 4);
  EXPECT_EQ(result.exit_status(), 0);
  EXPECT_EQ(result.names, (std::vector<std::string>{path("plan.schedule"), "rows", "text"}));
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const ComparedSchedule& schedule = result.schedules[k];
    EXPECT_EQ(schedule.audit.verdict, Verdict::kPassed);
    EXPECT_EQ(schedule.metrics.tasks, 4);
    EXPECT_EQ(observer.lines[k], (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(json_of(result, k), json_of(result, 0));
  }
}

// Every input is opened before the trace is read, the trace first; each
// schedule ends as a check of it alone would.
TEST_F(RunTest, InputsThatCannotBeReadEndTheirSchedulesOnly) {
  const auto run_of = [&](const std::string& trace, const std::vector<std::string>& schedules,
                          CountingObserver& observer) {
    tessivo::Run run(TraceInput(path(trace)), RunSettings{});
    for (const std::string& schedule : schedules) {
      run.add_schedule(schedule_file_source(path(schedule)), schedule);
    }
    run.add_observer(observer);
    return run.execute();
  };
  write("refused.swf", "; MaxJobs: 4\n1 0 0 10 2\n");
  {
    // No trace: every schedule has its message, and nothing is read.
    CountingObserver observer;
    const RunResult result = run_of("absent.swf", {"plan.schedule", "absent.schedule"}, observer);
    EXPECT_EQ(observer.traces, 0);
    for (const ComparedSchedule& schedule : result.schedules) {
      EXPECT_EQ(schedule.audit.verdict, Verdict::kError);
      EXPECT_EQ(*schedule.audit.message, "file " + path("absent.swf") + " does not exist");
    }
  }
  {
    // A refused trace ends the schedules that opened with its refusal.
    CountingObserver observer;
    const RunResult result = run_of("refused.swf", {"plan.schedule", "absent.schedule"}, observer);
    EXPECT_EQ(*result.schedules[0].audit.message,
              "can't find  MaxProcs in file " + path("refused.swf") + "header");
    EXPECT_EQ(*result.schedules[1].audit.message, "file " + path("absent.schedule") + " does not exist");
    EXPECT_FALSE(result.m);
  }
  {
    // A schedule that cannot be opened ends alone; the others are checked.
    CountingObserver observer;
    const RunResult result = run_of("trace.swf", {"absent.schedule", "plan.schedule"}, observer);
    EXPECT_EQ(observer.traces, 1);
    EXPECT_EQ(result.schedules[0].audit.verdict, Verdict::kError);
    EXPECT_EQ(result.schedules[1].audit.verdict, Verdict::kPassed);
    EXPECT_EQ(result.exit_status(), 1);
  }
  {
    // With nothing to check, a single schedule's trace is never read.
    CountingObserver observer;
    const RunResult result = run_of("trace.swf", {"absent.schedule"}, observer);
    EXPECT_EQ(observer.traces, 0);
    EXPECT_FALSE(result.m);
    EXPECT_FALSE(result.tasks);
  }
}

}  // namespace
}  // namespace tessivo
