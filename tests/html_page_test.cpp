#include "pages/html_page.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audit/metrics.h"
#include "task_file/header.h"
#include "drawn_chart.h"

namespace tessivo {
namespace {

TEST(HtmlPage, ALongSpanIsDrawnInCoordinatesABrowserHolds) {
  // Browsers keep SVG geometry in fixed point up to about 2^25: a schedule
  // over 80 million seconds is drawn in tenths of its units.
  const Drawn drawn = draw("; MaxJobs: 2\n; MaxProcs: 1\n1 0 0 40000000 1\n2 0 0 20000000 1\n",
                           "1 0 40000000 0\n2 60000000 80000000 1\n");
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 1, 10),
                                     drawn.chart, "t");
  EXPECT_NE(page.find("viewBox=\"0 0 8000000 2\""), std::string::npos);
  EXPECT_NE(page.find("<rect class=\"task\" data-task=\"2\" x=\"6000000\" y=\"1\" "
                      "width=\"2000000\" height=\"1\""),
            std::string::npos);
  EXPECT_NE(page.find("\"sx\": 1e-1, \"sy\": 1"), std::string::npos);
}

TEST(HtmlPage, MetricTablesGroupTheDigitsOfLargeWholeNumbers) {
  // Whole numbers of five digits or more in groups of three, joined by a
  // narrow no-break space; others as the summary writes them.
  const Drawn drawn = draw("; MaxJobs: 2\n; MaxProcs: 1\n1 0 0 40000000 1\n2 0 0 20000000 1\n",
                           "1 0 40000000 0\n2 60000000 80000000 1\n");
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 1, 10),
                                     drawn.chart, "t");
  const std::string gap = "\xE2\x80\xAF";
  for (const std::string& row : {
           "<tr><td>makespan</td><td>80" + gap + "000" + gap + "000</td></tr>",
           "<tr><td>area</td><td>60" + gap + "000" + gap + "000</td></tr>",
           std::string("<tr><td>first_submit</td><td>0</td></tr>"),
           std::string("<tr><td>utilization</td><td>0.75</td></tr>"),
           "<tr><td>wait</td><td>30" + gap + "000" + gap + "000</td><td>30" + gap + "000" + gap +
               "000</td><td>60" + gap + "000" + gap + "000</td><td></td></tr>",
           std::string("<tr><td>bounded_slowdown</td><td>2.5</td><td>2.5</td><td>4</td><td>tau "
                       "10</td></tr>"),
       }) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
}

TEST(HtmlPage, TheQueueCountsTasksThatNeverStarted) {
  // Task 2 (ready at 5) has no line: it waits from 5 to the end.
  const Drawn drawn = draw(kDrawnTrace, "1 0 10 1 2\n3 0 10 3\n");
  ASSERT_EQ(drawn.audit.verdict, Verdict::kIncomplete);
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 4, 10),
                                     drawn.chart, "t");
  EXPECT_NE(page.find("tasks ready and not started: at most 1, 0 s to 10 s"),
            std::string::npos);
  EXPECT_NE(page.find("<path d=\"M0 160H500V10H1000\""), std::string::npos);
}

TEST(HtmlPage, OpensOnTheFirstViolation) {
  // The view, in time from t0 and rows from p0: from the start of the task
  // met or the ready time to the line's finish, a quarter (at least 5) more
  // on each side, and two rows around the line's, within the chart.
  const struct {
    const char* name;
    const char* schedule;
    const char* focus;
  } cases[] = {
      {"overlap: from the task met", "1 0 10 1 2\n2 5 25 2\n", "\"focus\": [0, 0, 25, 5]"},
      {"before ready: from the start, the chart from 1", "2 1 21 3\n", "\"focus\": [0, 1, 20, 4]"},
      {"ends before ready: up to the ready time", "1 0 10 1 2\n2 0 2 3\n",
       "\"focus\": [0, 1, 10, 4]"},
      {"passed: the whole chart", "1 0 10 1 2\n", nullptr},
  };
  for (const auto& c : cases) {
    const Drawn drawn = draw(kDrawnTrace, c.schedule);
    const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 4, 10),
                                       drawn.chart, "t");
    if (c.focus == nullptr) {
      EXPECT_EQ(page.find("\"focus\""), std::string::npos) << c.name;
      EXPECT_EQ(page.find("id=\"focus-note\""), std::string::npos) << c.name;
    } else {
      EXPECT_NE(page.find(c.focus), std::string::npos) << c.name;
      EXPECT_NE(page.find("id=\"focus-note\""), std::string::npos) << c.name;
    }
  }
}

TEST(HtmlPage, TasksTooManyBytesForThePageBecomeAHeatMap) {
  // A million one-processor tasks of huge and scattered numbers take over
  // 30 bytes each: more than the page carries, so it draws the heat map of
  // their rectangles and stays small.
  constexpr std::int32_t kTasks = 1'000'000;
  constexpr std::int32_t kM = 2'000'000'000;
  Audit audit;
  audit.m = kM;
  audit.scheduled.reserve(kTasks);
  ChartBuilder chart({});
  chart.start(kM, 0, 2'000'000'000);
  for (std::int32_t k = 0; k < kTasks; ++k) {
    const std::int32_t start = (k % 2 == 0 ? 1'000'000'000 : 0) + k;
    audit.scheduled.push_back({kTasks - k, 0, 1 << 29, 1 << 30, start, start + (1 << 29)});
    const std::int32_t p = (k % 2 == 0 ? kM - 100 : 0) + k % 100;
    const std::vector<ProcessorRange> one{{p, p}};
    chart.add(static_cast<std::uint32_t>(k), audit.scheduled.back(), one);
  }
  ASSERT_FALSE(chart.heat_map().has_value());
  const std::string page = html_page(audit, Metrics{}, chart, "t");
  EXPECT_NE(page.find("rectangles, too many to carry in the page, so it shows the busy fraction"),
            std::string::npos);
  EXPECT_NE(page.find("\"heat\": {"), std::string::npos);
  EXPECT_EQ(page.find("\"tasks\": {"), std::string::npos);
  EXPECT_LT(page.size(), 5'000'000u);
}

TEST(HtmlPage, ListsTenThousandMissingTasksAtTheMost) {
  Audit audit;
  audit.m = 4;
  audit.verdict = Verdict::kIncomplete;
  for (std::int32_t id = 1; id <= 10'005; ++id) audit.missing_tasks.push_back(id);
  ChartBuilder chart({});
  chart.start(4, 0, 0);
  const std::string page = html_page(audit, Metrics{}, chart, "t");
  EXPECT_NE(page.find("Missing tasks (10005)</h2>\n<p>1, 2, "), std::string::npos);
  EXPECT_NE(page.find(", 10000</p>\n<p class=\"note\">The first 10000 are listed;"),
            std::string::npos);
}

TEST(HtmlPage, HoldsTheStyleSheetAndTheScriptWhole) {
  // The build embeds page.css as it is, and page.js from its first line of
  // code: the comment that opens it is for readers of the source.
  auto source = [](const char* name) {
    std::ifstream in(std::string(TESSIVO_SOURCE_DIR "/src/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // time_axis.js, then page.js, each without its opening comment.
  const auto code = [&](const char* name) {
    std::string script = source(name);
    EXPECT_EQ(script.rfind("/*", 0), 0u) << name;
    script.erase(0, script.find("*/") + 2);
    script.erase(0, script.find_first_not_of('\n'));
    return script;
  };
  const std::string style = source("pages/page.css");
  const std::string script = code("time/time_axis.js") + code("pages/page.js");
  ASSERT_FALSE(style.empty());
  const Drawn drawn = draw(kDrawnTrace, "1 0 10 1 2\n");
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 4, 10),
                                     drawn.chart, "t");
  EXPECT_NE(page.find("<style>\n" + style + "</style>\n"), std::string::npos);
  EXPECT_NE(page.find("<script>\n" + script + "</script>\n</body>"), std::string::npos);
}

TEST(HtmlPage, GivesTheScriptTheTracesClock) {
  // From the trace's header to the page's data and the note above the chart.
  const std::string keys = "; UnixStartTime: 843480031\n; TimeZoneString: Nowhere/Land\n";
  Drawn drawn = draw(keys + kDrawnTrace, "1 0 10 1 2\n");
  TraceClock clock;
  clock.unix_start = 843480031;
  clock.zone = "Nowhere/Land";
  drawn.chart.set_clock(clock);
  const Metrics metrics = compute_metrics(drawn.audit.scheduled, 4, 10);
  std::string page = html_page(drawn.audit, metrics, drawn.chart, "t");
  EXPECT_NE(page.find("\"sy\": 1, \"unixStart\": 843480031, \"zone\": \"UTC\""),
            std::string::npos);
  EXPECT_NE(page.find("<p class=\"series-label\" id=\"time-note\">Times are in UTC, from the "
                      "trace&#39;s UnixStartTime (843480031 at time 0); the trace&#39;s time "
                      "zone, Nowhere/Land, is not one this system knows.</p>"),
            std::string::npos);

  drawn.chart.set_clock(TraceClock{});
  page = html_page(drawn.audit, metrics, drawn.chart, "t");
  EXPECT_EQ(page.find("\"unixStart\": "), std::string::npos);
  EXPECT_NE(page.find("id=\"time-note\">Times are durations from the trace&#39;s time 0: its "
                      "header gives no UnixStartTime above 0.</p>"),
            std::string::npos);
}

// The utilization and queue charts stand over a time axis of their own, in
// percent of their width: durations from 0, or dates from the trace's
// UnixStartTime, as the comparison page's plots have them.
TEST(HtmlPage, TheSeriesChartsHaveTimeAxes) {
  Drawn drawn = draw(kDrawnTrace, "1 0 10 1 2\n2 10 30 1\n3 0 10 3\n");
  const Metrics metrics = compute_metrics(drawn.audit.scheduled, 4, 10);
  const auto axes = [&] {
    const std::string page = html_page(drawn.audit, metrics, drawn.chart, "t");
    std::vector<std::string> found;
    for (std::size_t at = page.find("<svg class=\"series-axis\">"); at != std::string::npos;
         at = page.find("<svg class=\"series-axis\">", at + 1)) {
      found.push_back(page.substr(at, page.find("</svg>", at) + 6 - at));
    }
    return found;
  };
  const auto tick = [](const char* x, const char* anchor, const char* label) {
    return std::string("<line x1=\"") + x + "\" x2=\"" + x + "\" y1=\"0\" y2=\"4\"/><text x=\"" + x +
           "\" y=\"15\" text-anchor=\"" + anchor + "\">" + label + "</text>";
  };
  const std::string durations = "<svg class=\"series-axis\">" + tick("0%", "start", "0") +
                                tick("16.67%", "middle", "5 s") + tick("33.33%", "middle", "10 s") +
                                tick("50%", "middle", "15 s") + tick("66.67%", "middle", "20 s") +
                                tick("83.33%", "middle", "25 s") + tick("100%", "end", "30 s") +
                                "</svg>";
  EXPECT_EQ(axes(), (std::vector<std::string>{durations, durations}));

  TraceClock clock;
  clock.unix_start = 843487200;  // 1996-09-23 14:00:00 UTC
  drawn.chart.set_clock(clock);
  const std::vector<std::string> dates = axes();
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_TRUE(dates[0].starts_with("<svg class=\"series-axis\">" + tick("0%", "start", "14:00:00") +
                                   "<text class=\"context\" x=\"0%\" y=\"28\" text-anchor=\"start\">"
                                   "Mon 23 Sep 1996</text>" +
                                   tick("16.67%", "middle", "14:00:05")))
      << dates[0];
  EXPECT_TRUE(dates[0].ends_with(tick("100%", "end", "14:00:30") + "</svg>")) << dates[0];
}

}  // namespace
}  // namespace tessivo
