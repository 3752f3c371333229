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

// The document of `kind` of a run's `result`, the table in `form`.
std::string document_of(const RunResult& result, DocumentKind kind, TableForm form = TableForm::kText) {
  Report out;
  RunDocuments documents(result.schedules.size(), result.trace, DocumentOptions{{}, form});
  documents.add(kind, out, "");
  documents.finish(result);
  out.flush();
  return out.text();
}

// Schedules of the four tasks that ran different ones: A gives task 3, which
// takes no time, a line; B leaves it out; C fails on its third line, having
// run tasks 1 and 3. The tables say so under them; with common_tasks every
// schedule is measured over tasks 1, 2 and 4, which A and B (the schedules
// that passed) both ran. By hand, A over them: waits 0, 5, 0; turnarounds
// 10, 25, 50; bounded slowdowns 1, 25/20, 1; area 10*2 + 20 + 50*2 = 140
// over 4 processors and 150 s. B keeps its metrics: waits 0, 0, 10; area 140
// over 160 s. C is left with task 1.
TEST_F(RunTest, SchedulesThatRanDifferentTasks) {
  write("b.schedule", "1 0 10 1 2\n2 5 25 3\n4 110 160 1 2\n");
  write("c.schedule", "1 0 10 1 2\n3 0 0 1\n2 0 20 1\n");
  const auto run_of = [&](bool common_tasks) {
    RunSettings settings;
    settings.common_tasks = common_tasks;
    tessivo::Run run(TraceInput(path("trace.swf")), settings);
    run.add_schedule(schedule_file_source(path("plan.schedule")), "A");
    run.add_schedule(schedule_file_source(path("b.schedule")), "B");
    run.add_schedule(schedule_file_source(path("c.schedule")), "C");
    return run.execute();
  };

  const RunResult own = run_of(false);
  EXPECT_EQ(own.common.count, 3);
  EXPECT_TRUE(own.common.differ);
  EXPECT_FALSE(own.common.measured);
  EXPECT_EQ(own.schedules[0].metrics.tasks, 4);
  EXPECT_EQ(own.schedules[0].metrics.wait.mean, 3.0);  // task 3 waited 7
  EXPECT_EQ(own.schedules[2].metrics.tasks, 2);
  const std::string note =
      "The schedules that passed ran different tasks (A 4, B 3): each is measured over the tasks "
      "it ran; --common-tasks measures all over the 3 that every one ran.";
  const std::string text = document_of(own, DocumentKind::kTable);
  EXPECT_TRUE(text.ends_with("* the best of its column\n" + note + "\n")) << text;
  EXPECT_TRUE(document_of(own, DocumentKind::kSummary).ends_with(text));
  EXPECT_TRUE(document_of(own, DocumentKind::kTable, TableForm::kMarkdown).ends_with("|\n\n" + note + "\n"));
  EXPECT_TRUE(document_of(own, DocumentKind::kTable, TableForm::kLatex)
                  .ends_with("\\bottomrule\n"
                             "\\multicolumn{4}{@{}l}{\\small The schedules that passed ran different tasks;} \\\\\n"
                             "\\multicolumn{4}{@{}l}{\\small each is measured over the tasks it ran.} \\\\\n"
                             "\\end{tabular*}\n"));
  EXPECT_NE(document_of(own, DocumentKind::kHtml).find("<p class=\"series-label\" id=\"tasks-note\">" + note + "</p>"),
            std::string::npos);
  // The JSON document stays as it was without the option.
  EXPECT_EQ(document_of(own, DocumentKind::kJson).find("tasks_run"), std::string::npos);

  const RunResult common = run_of(true);
  EXPECT_EQ(common.common.count, 3);
  EXPECT_TRUE(common.common.measured);
  EXPECT_EQ(common.common.ids, (std::vector<std::int32_t>{1, 2, 4}));
  const Metrics& a = common.schedules[0].metrics;
  EXPECT_EQ(a.tasks, 3);
  EXPECT_DOUBLE_EQ(*a.wait.mean, 5.0 / 3);
  EXPECT_EQ(*a.wait.max, 5);
  EXPECT_DOUBLE_EQ(*a.turnaround.mean, 85.0 / 3);
  EXPECT_DOUBLE_EQ(*a.bounded_slowdown.mean, 3.25 / 3);
  EXPECT_EQ(*a.makespan, exact_seconds(150));
  EXPECT_DOUBLE_EQ(*a.utilization, 140.0 / 600);
  const Metrics& b = common.schedules[1].metrics;
  EXPECT_EQ(b.tasks, 3);
  EXPECT_DOUBLE_EQ(*b.wait.mean, 10.0 / 3);
  EXPECT_EQ(*b.makespan, exact_seconds(160));
  EXPECT_DOUBLE_EQ(*b.utilization, 140.0 / 640);
  EXPECT_EQ(common.schedules[2].metrics.tasks, 1);
  EXPECT_EQ(*common.schedules[2].metrics.wait.max, 0);
  // The schedules' audits are as they were.
  EXPECT_EQ(common.schedules[0].audit.scheduled.size(), 4u);

  const std::string measured_note =
      "The schedules that passed ran different tasks (A 4, B 3): all are measured over the 3 that "
      "every one ran (--common-tasks).";
  EXPECT_EQ(document_of(common, DocumentKind::kTable),
            "schedule  tasks   makespan   utilization   mean wait   p90 wait   max wait   mean bounded "
            "slowdown   p90 bounded slowdown   max bounded slowdown   mean turnaround\n"
            "A            3*      150*      0.2333*     1.667*        5*        5*                 1.083"
            "                  1.25                  1.25            28.33*\n"
            "B            3*      160       0.2188      3.333        10        10                  1.067*"
            "                  1.2*                  1.2*              30\n"
            "C            1        10          0.5          0         0         0                      1"
            "                     1                     1               10\n"
            "* the best of its column\n" +
                measured_note + "\n");
  const std::string latex = document_of(common, DocumentKind::kTable, TableForm::kLatex);
  EXPECT_NE(latex.find("tasks & \\textbf{3} & \\textbf{3} & 1 \\\\\ntasks run & 4 & 3 & 2 \\\\\n"),
            std::string::npos) << latex;
  EXPECT_TRUE(latex.ends_with("{\\small all are measured over the 3 every one ran.} \\\\\n\\end{tabular*}\n"));
  const std::string json = document_of(common, DocumentKind::kJson);
  EXPECT_NE(json.find("\"task_count\": 4,\n  \"common_tasks\": 3,\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"file\": \"" + path("plan.schedule") + "\",\n      \"tasks_run\": 4,\n"),
            std::string::npos);
  EXPECT_NE(json.find("\"tasks\": 3,"), std::string::npos);
}

// With the same tasks, or a single schedule, nothing is said and
// common_tasks changes nothing.
TEST_F(RunTest, SchedulesThatRanTheSameTasks) {
  for (const std::size_t count : {1, 2}) {
    SCOPED_TRACE(count);
    RunSettings settings;
    settings.common_tasks = true;
    tessivo::Run run(TraceInput(path("trace.swf")), settings);
    for (const char* label : {"one", "two"}) {
      if (run.schedule_count() < count) run.add_schedule(schedule_file_source(path("plan.schedule")), label);
    }
    const RunResult result = run.execute();
    EXPECT_FALSE(result.common.differ);
    EXPECT_EQ(result.schedules[0].metrics.tasks, 4);
    EXPECT_TRUE(document_of(result, DocumentKind::kTable).ends_with("* the best of its column\n"));
  }
}

}  // namespace
}  // namespace tessivo
