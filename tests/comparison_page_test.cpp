#include "pages/comparison_page.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "four_tasks.h"
#include "text_output/table_forms.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;

// Schedules of one trace audited as tessivo-report audits each: through
// audit_files, its metrics, and its chart filled as the lines pass.
struct ComparedFixture {
  std::vector<ComparedSchedule> schedules;
  std::vector<ChartBuilder> charts;
};

ComparedFixture compare_files(const std::string& trace,
                              const std::vector<std::string>& schedule_files) {
  ComparedFixture fixture;
  fixture.charts.reserve(schedule_files.size());
  for (const std::string& file : schedule_files) {
    ChartBuilder& chart = fixture.charts.emplace_back(ChartWindow{});
    AuditOptions options;
    options.on_task_file = [&](const TaskFile& tasks) { chart.start(tasks); };
    options.on_passed = [&](std::size_t index, const ScheduledTask& task,
                            const std::vector<ProcessorRange>& processors) {
      chart.add(static_cast<std::uint32_t>(index), task, processors);
    };
    Audit audit = audit_files(trace, file, options);
    Metrics metrics = compute_metrics(audit.scheduled, audit.m.value_or(0), 10);
    const std::size_t slash = file.rfind('/');
    fixture.schedules.push_back(ComparedSchedule{
        slash == std::string::npos ? file : file.substr(slash + 1), file, std::move(audit),
        std::move(metrics)});
  }
  return fixture;
}

// A table of two columns made by hand, any row able to win: the most tasks
// and the shortest makespan marked.
ComparisonTable tasks_and_makespan(const std::vector<ComparedSchedule>& schedules) {
  ComparisonTable table;
  table.columns = {"tasks", "makespan"};
  std::optional<double> most;
  std::optional<double> shortest;
  for (const ComparedSchedule& s : schedules) {
    table.labels.push_back(s.label);
    const bool data = s.metrics.tasks > 0;
    const std::optional<double> tasks =
        data ? std::optional<double>(static_cast<double>(s.metrics.tasks)) : std::nullopt;
    const std::int64_t seconds = data ? *s.metrics.makespan / kMicroseconds : 0;
    const std::optional<double> makespan = data ? std::optional<double>(static_cast<double>(seconds)) : std::nullopt;
    table.values.push_back({tasks, makespan});
    table.cells.push_back({tasks ? std::to_string(s.metrics.tasks) : "-", makespan ? std::to_string(seconds) : "-"});
    if (tasks) most = std::max(most.value_or(*tasks), *tasks);
    if (makespan) shortest = std::min(shortest.value_or(*makespan), *makespan);
  }
  for (const auto& row : table.values) {
    table.best.push_back({row[0] && row[0] == most, row[1] && row[1] == shortest});
  }
  return table;
}

// Files in a folder of the test's own, removed with it.
class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("tessivo_comparison_" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// The text of the first element that opens with `opening`, to its closing
// `closing`.
std::string element(const std::string& page, const std::string& opening,
                    const std::string& closing) {
  const std::size_t at = page.find(opening);
  if (at == std::string::npos) return "";
  return page.substr(at, page.find(closing, at) + closing.size() - at);
}

// The data-schedule values of the elements of `text` that open with `opening`.
std::vector<int> schedules_of(const std::string& text, const std::string& opening) {
  std::vector<int> found;
  const std::regex attribute(opening + "[^>]*data-schedule=\"(\\d+)\"");
  for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it) {
    found.push_back(std::stoi((*it)[1].str()));
  }
  return found;
}

std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// The page of four schedules of the four-task trace: one that passes,
// another that passes with other start times, one whose file cannot be
// read (an error: no data) and one that fails on its second line.
class FourSchedules : public testing::Test {
 protected:
  void SetUp() override {
    const std::string trace = folder_.write("trace.swf", kFourTaskTrace);
    const std::vector<std::string> files = {
        folder_.write("first", kFourTaskSchedule),
        folder_.write("second", "1 0 10 1 2\n2 5 25 3\n3 0 0 3\n4 120 170 1 2\n"),
        folder_.path("absent"), folder_.write("overlap", "1 0 10 1 2\n2 5 25 2\n")};
    fixture_ = compare_files(trace, files);
    ASSERT_EQ(fixture_.schedules[2].audit.verdict, Verdict::kError);
    ASSERT_EQ(fixture_.schedules[3].audit.verdict, Verdict::kViolation);
    page_ = comparison_page(fixture_.schedules, fixture_.charts,
                            tasks_and_makespan(fixture_.schedules), "trace.swf");
  }

  Folder folder_;
  ComparedFixture fixture_;
  std::string page_;
};

TEST_F(FourSchedules, EveryPlotHasACurvePerScheduleWithData) {
  // The error schedule (2) has none; the differences are against the first.
  const std::vector<int> with_data = {0, 1, 3};
  for (const std::string plot :
       {"utilization\"", "queue\"", "cdf wait\"", "cdf slowdown\""}) {
    const std::string svg = element(page_, "<svg class=\"plot " + plot, "</svg>");
    ASSERT_FALSE(svg.empty()) << plot;
    EXPECT_EQ(schedules_of(svg, "<path"), with_data) << plot;
  }
  const std::string differences = element(page_, "<svg class=\"plot differences\"", "</svg>");
  EXPECT_EQ(schedules_of(differences, "<path"), (std::vector<int>{1, 3}));
  // Each curve has its schedule's colour, the same in the legend.
  const std::string legend = element(page_, "<ul class=\"legend\"", "</ul>");
  EXPECT_EQ(schedules_of(legend, "<li"), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NE(legend.find("<li data-schedule=\"2\" class=\"no-data\">"), std::string::npos);
  const std::set<std::string> colours = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e"};
  for (int k = 0; k < 4; ++k) {
    const std::string entry = element(legend, "<li data-schedule=\"" + std::to_string(k), "</li>");
    const std::string swatch = entry.substr(entry.find("background:") + 11, 7);
    EXPECT_TRUE(colours.contains(swatch)) << entry;
    if (k != 2) {
      EXPECT_NE(page_.find("data-schedule=\"" + std::to_string(k) + "\" d=\"M"), std::string::npos);
      const std::string path = element(page_, "<path class=\"step\" data-schedule=\"" +
                                                  std::to_string(k) + "\"", "/>");
      EXPECT_NE(path.find("stroke=\"" + swatch + "\""), std::string::npos) << path;
    }
  }
}

TEST_F(FourSchedules, DistributionsAndDifferencesHoldEveryTaskOfASmallSchedule) {
  // The first schedule waits 0, 0, 5 and 7: four steps up to all its tasks.
  const std::string wait = element(page_, "<svg class=\"plot cdf wait\"", "</svg>");
  const std::string first = element(wait, "<path class=\"step\" data-schedule=\"0\"", "/>");
  EXPECT_EQ(count(first, "V"), 4u);
  EXPECT_NE(first.find("V10\""), std::string::npos) << "the last step is not at 1: " << first;
  // Against the first, the second starts task 1 at +0, task 3 at -7 (both
  // ready at 0, one column: its lowest and highest), task 2 at -5 and task
  // 4 at +20: four dots.
  const std::string differences = element(page_, "<svg class=\"plot differences\"", "</svg>");
  EXPECT_EQ(count(element(differences, "<path class=\"dots\" data-schedule=\"1\"", "/>"), "h0"),
            4u);
  // The overlap's one task that ran, task 1, starts as in the first.
  EXPECT_EQ(count(element(differences, "<path class=\"dots\" data-schedule=\"3\"", "/>"), "h0"),
            1u);
  // The differences, -7 to +20 s, read as durations.
  std::vector<std::string> labels;
  const std::regex label("text-anchor=\"end\">([^<]*)<");
  for (std::sregex_iterator it(differences.begin(), differences.end(), label), end; it != end; ++it) {
    labels.push_back((*it)[1].str());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"-5 s", "0", "5 s", "10 s", "15 s", "20 s"}));
}

TEST_F(FourSchedules, AGanttPerScheduleTheFirstShown) {
  const std::string choice = element(page_, "<select id=\"gantt-choice\"", "</select>");
  EXPECT_EQ(count(choice, "<option value="), 4u);
  EXPECT_EQ(schedules_of(page_, "<div class=\"gantt\""), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NE(page_.find("<div class=\"gantt\" data-schedule=\"0\">"), std::string::npos);
  for (const char* k : {"1", "2", "3"}) {
    EXPECT_NE(page_.find("<div class=\"gantt\" data-schedule=\"" + std::string(k) + "\" hidden>"),
              std::string::npos);
  }
  const auto gantt = [&](int k) {
    return element(page_, "<div class=\"gantt\" data-schedule=\"" + std::to_string(k), "</div>");
  };
  // Four tasks of one run of processors each, drawn as the single page draws them.
  EXPECT_EQ(count(gantt(0), "<rect class=\"task\""), 4u);
  EXPECT_EQ(count(gantt(1), "<rect class=\"task\""), 4u);
  EXPECT_EQ(count(gantt(0), "class=\"violation\""), 0u);
  // The error has its message and no chart; the overlap its red mark.
  EXPECT_EQ(gantt(2).find("<svg"), std::string::npos);
  EXPECT_NE(gantt(2).find(*fixture_.schedules[2].audit.message), std::string::npos) << gantt(2);
  EXPECT_NE(gantt(3).find("<g class=\"violation\" data-task=\"2\" data-processor=\"2\""),
            std::string::npos);
  EXPECT_NE(gantt(3).find("<rect class=\"task conflict\" data-task=\"1\""), std::string::npos);
}

TEST_F(FourSchedules, TheTableMarksTheBestAndShowsEveryMessage) {
  const std::string table = element(page_, "<table id=\"comparison-table\"", "</table>");
  EXPECT_EQ(schedules_of(table, "<tr"), (std::vector<int>{0, 1, 2, 3}));
  // Most tasks: the two passing schedules (4 each); shortest makespan: the
  // overlap's one task (10).
  EXPECT_EQ(count(table, "<td class=\"best\"><strong>4</strong></td>"), 2u);
  EXPECT_EQ(count(table, "<td class=\"best\"><strong>10</strong></td>"), 1u);
  EXPECT_EQ(count(table, "<td class=\"best\">"), 3u);
  EXPECT_NE(table.find("absent</td><td>error</td><td>-</td><td>-</td>"), std::string::npos)
      << table;
  const std::string messages = element(page_, "<ul id=\"messages\"", "</ul>");
  EXPECT_EQ(schedules_of(messages, "<li"), (std::vector<int>{2, 3}));
  EXPECT_NE(messages.find(fixture_.schedules[3].audit.message.value()), std::string::npos);
}

TEST_F(FourSchedules, LoadsNothing) {
  EXPECT_NE(page_.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                       "'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                       "img-src data:\">"),
            std::string::npos);
  for (const char* reference : {"src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page_.find(reference), std::string::npos) << reference;
  }
}

TEST(ComparisonPage, LargeSchedulesStayBounded) {
  // 60,000 tasks of one processor each, two ready every 3 seconds, run one
  // after another in one schedule and two at a time (as they come) in the
  // other: past the chart's rectangles, so heat maps, and every curve
  // downsampled.
  Folder folder;
  constexpr int kTasks = 60000;
  std::string trace = "; MaxJobs: 60000\n; MaxProcs: 2\n";
  std::string one_by_one;
  std::string two_by_two;
  for (int id = 1; id <= kTasks; ++id) {
    trace += std::to_string(id) + " " + std::to_string(3 * ((id - 1) / 2)) + " 0 3 1\n";
    one_by_one += std::to_string(id) + " " + std::to_string(3 * (id - 1)) + " " +
                  std::to_string(3 * id) + " 1\n";
    const int slot = (id - 1) / 2;
    two_by_two += std::to_string(id) + " " + std::to_string(3 * slot) + " " +
                  std::to_string(3 * slot + 3) + " " + std::to_string(1 + id % 2) + "\n";
  }
  const ComparedFixture fixture =
      compare_files(folder.write("trace.swf", trace),
                    {folder.write("a", one_by_one), folder.write("b", two_by_two)});
  ASSERT_EQ(fixture.schedules[1].audit.verdict, Verdict::kPassed);
  const std::string page = comparison_page(fixture.schedules, fixture.charts,
                                           tasks_and_makespan(fixture.schedules), "trace.swf");
  EXPECT_EQ(count(page, "<rect class=\"task"), 0u);
  EXPECT_GT(count(page, "<rect class=\"cell\""), 0u);
  for (const char* plot : {"cdf wait\"", "cdf slowdown\""}) {
    const std::string svg = element(page, std::string("<svg class=\"plot ") + plot, "</svg>");
    EXPECT_LE(count(svg, "V"), 2u * 256) << plot;
  }
  const std::string differences = element(page, "<svg class=\"plot differences\"", "</svg>");
  EXPECT_LE(count(differences, "h0"), 2u * 500);
  EXPECT_GT(count(differences, "h0"), 100u);
  EXPECT_LT(page.size(), 4'000'000u);
}

}  // namespace
}  // namespace tessivo
