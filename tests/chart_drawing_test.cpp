#include "pages/chart_shapes.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audit/metrics.h"
#include "io/text_format.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"
#include "time/time_zone.h"

namespace tessivo {
namespace {

// An audit with its chart, gathered as tessivo-report gathers them.
struct Drawn {
  Audit audit;
  ChartBuilder chart{ChartWindow{}};
};

Drawn draw(const std::string& trace, const std::string& schedule, bool all = false) {
  LineReader task_file;
  LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  Drawn drawn;
  AuditOptions options;
  options.all = all;
  options.on_task_file = [&](const TaskFile& tasks) { drawn.chart.start(tasks.m, 0, 0); };
  options.on_passed = [&](std::size_t index, const ScheduledTask& run,
                          const std::vector<ProcessorRange>& processors) {
    drawn.chart.add(static_cast<std::uint32_t>(index), run, processors);
  };
  drawn.audit = audit_readers(task_file, schedule_file, "t.swf", options);
  return drawn;
}

// The violation mark in data units: one unit a time step and a processor.
std::string mark(const Drawn& drawn) {
  const ChartScale scale;
  std::string out;
  append_violation_mark(out, drawn.audit, drawn.chart, chart_frame(drawn.audit, drawn.chart),
                        scale, false);
  return out;
}

// Tasks 1 to 3 on processors 0 to 4 (m = 4); task 2 is ready at 5.
const std::string kTrace =
    "; MaxJobs: 3\n; MaxProcs: 4\n1 0 0 10 2\n2 5 0 20 1\n3 0 0 10 1\n";
// The same tasks on one processor (m = 0).
const std::string kTraceOfOneProcessor =
    "; MaxJobs: 3\n; MaxProcs: 0\n1 0 0 10 1\n2 5 0 20 1\n3 0 0 10 1\n";

TEST(ViolationMark, EachCheckIsDrawnWhereItFailed) {
  constexpr const char* kRed = " fill=\"#ff0000\" fill-opacity=\"0.6\" stroke=\"#d00000\" "
                               "stroke-width=\"2\"/>\n";
  constexpr const char* kLimit = " stroke=\"#d00000\" stroke-width=\"2\"";
  struct Case {
    const char* name;
    const std::string& trace;
    const char* schedule;
    std::string expected;
  };
  const Case cases[] = {
      {"before its ready time: the ready time marked", kTrace, "2 0 20 3\n",
       std::string("<g class=\"violation\" data-task=\"2\" data-processor=\"3\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"3\" width=\"20\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"5\" x2=\"5\" y1=\"0\" y2=\"5\"" + kLimit +
           " stroke-dasharray=\"6,3\"/>\n</g>\n"},
      {"above m: the edge below processor m", kTrace, "1 0 10 4 6\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"6\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"4\" width=\"10\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"5\" y2=\"5\"" + kLimit + "/>\n</g>\n"},
      {"above m = 0: the edge below processor 0", kTraceOfOneProcessor, "1 0 10 1\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"1\" data-line=\"1\">\n"
                   "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"1\" y2=\"1\"") + kLimit +
           "/>\n</g>\n"},
      {"below 0: the edge above processor 0", kTrace, "1 0 10 -1 0\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"-1\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"0\" width=\"10\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"0\" y2=\"0\"" + kLimit + "/>\n</g>\n"},
      {"overlap: at the processor met", kTrace, "1 0 10 1 2\n3 5 15 3 2\n",
       std::string("<g class=\"violation\" data-task=\"3\" data-processor=\"2\" data-line=\"2\">\n"
                   "<rect x=\"5\" y=\"2\" width=\"10\" height=\"2\"") + kRed + "</g>\n"},
      {"processor count: the whole line, at its first processor", kTrace, "1 0 10 3\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"3\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"3\" width=\"10\" height=\"1\"") + kRed + "</g>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mark(draw(c.trace, c.schedule)), c.expected) << c.name;
  }
}

TEST(ViolationMark, TasksNotDrawnAsShapesHaveTheTaskMetOutlinedWhereItMeetsTheLine) {
  // 50,001 tasks of one processor each (more than are drawn as shapes: a
  // heat map, or the page's canvas), one after another on processors 0
  // to 9, then a line over task 1's interval on processors 1 to 3, of which
  // task 1 holds 1 and 2.
  const std::int32_t tasks = static_cast<std::int32_t>(ChartBuilder::kMaxShapes) + 2;
  std::string trace = "; MaxJobs: " + std::to_string(tasks) + "\n; MaxProcs: 9\n";
  std::string schedule = "1 0 10 1 2\n";
  trace += "1 0 0 10 2\n";
  for (std::int32_t id = 2; id < tasks; ++id) {
    trace += std::to_string(id) + " 0 0 10 1\n";
    const std::int32_t start = 10 * (id / 10 + 1);
    schedule += std::to_string(id) + " " + std::to_string(start) + " " +
                std::to_string(start + 10) + " " + std::to_string(id % 10) + "\n";
  }
  trace += std::to_string(tasks) + " 0 0 10 3\n";
  schedule += std::to_string(tasks) + " 5 15 1 2 3\n";
  const Drawn drawn = draw(trace, schedule);
  ASSERT_FALSE(drawn.chart.drawn_as_shapes());
  const std::string drawing = mark(drawn);
  EXPECT_NE(drawing.find("<rect class=\"conflict\" data-task=\"1\" x=\"0\" y=\"1\" width=\"10\" "
                         "height=\"2\" fill=\"none\""),
            std::string::npos)
      << drawing;
  EXPECT_EQ(drawn.audit.violations.front().conflict_ranges.size(), 1u);
}

TEST(ChartDrawing, XmlEscapeKeepsValidUtf8AndReplacesTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
      {"tab\tcr\rnul" + std::string(1, '\0'), "tab\tcr?nul?"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A"},
      {"x\xFF.swf", "x\xEF\xBF\xBD.swf"},                    // not UTF-8
      {"\xC3", "\xEF\xBF\xBD"},                              // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(ChartDrawing, SvgTicksOfAShortSpanAreWholeTimesAtTheirPlaces) {
  Drawn drawn;
  ChartWindow window;
  window.from = 0;
  window.to = 3;
  drawn.chart = ChartBuilder(window);
  drawn.chart.start(4, 0, 0);
  const std::string svg = chart_svg(drawn.audit, drawn.chart, "t");
  std::string labels;
  const std::regex label("<text x=\"([0-9.]+)\" y=\"658\" text-anchor=\"middle\">([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), label), end; it != end; ++it) {
    labels += (*it)[2].str() + "@" + (*it)[1].str() + " ";
  }
  // Durations from 0: the trace gives no UnixStartTime.
  EXPECT_EQ(labels, "0@80 1 s@413.33 2 s@746.67 3 s@1080 ");
  EXPECT_NE(svg.find(">time from 0</text>"), std::string::npos);
}

// The SVG's time labels: the label, and the context below it where there
// is one, "label/context@x".
std::string svg_time_labels(const std::string& svg) {
  std::string labels;
  const std::regex label(
      "<text x=\"([0-9.]+)\" y=\"(658|671)\" text-anchor=\"middle\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), label), end; it != end; ++it) {
    if ((*it)[2].str() == "671") {
      labels.insert(labels.rfind('@'), "/" + (*it)[3].str());
    } else {
      labels += (*it)[3].str() + "@" + (*it)[1].str() + " ";
    }
  }
  return labels;
}

TEST(ChartDrawing, SvgTimesAreDatesInTheTracesZone) {
  // KTH-SP2's start: 1996-09-23 14:00:31 in Stockholm. A day from there,
  // at 3-hour steps of local time, the date below the first and midnight.
  Drawn drawn;
  ChartWindow window;
  window.from = 0;
  window.to = 86400;
  drawn.chart = ChartBuilder(window);
  drawn.chart.start(4, 0, 0);
  TraceClock clock;
  clock.unix_start = 843480031;
  clock.zone = "Europe/Stockholm";
  drawn.chart.set_clock(clock);
  if (!TimeZone::load("Europe/Stockholm")) GTEST_SKIP() << "no tz database";
  const std::string svg = chart_svg(drawn.audit, drawn.chart, "t");
  EXPECT_EQ(svg_time_labels(svg),
            "15:00/Mon 23 Sep 1996@121.31 18:00@246.31 21:00@371.31 00:00/Tue 24 Sep@496.31 "
            "03:00@621.31 06:00@746.31 09:00@871.31 12:00@996.31 ");
  EXPECT_NE(svg.find(">time (Europe/Stockholm)</text>"), std::string::npos);

  // A zone this system does not know: UTC.
  clock.zone = "Nowhere/Land";
  drawn.chart.set_clock(clock);
  const std::string utc = chart_svg(drawn.audit, drawn.chart, "t");
  EXPECT_EQ(svg_time_labels(utc).substr(0, 36), "15:00/Mon 23 Sep 1996@204.64 18:00@3");
  EXPECT_NE(utc.find(">time (UTC)</text>"), std::string::npos);
}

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
  const Drawn drawn = draw(kTrace, "1 0 10 1 2\n3 0 10 3\n");
  ASSERT_EQ(drawn.audit.verdict, Verdict::kIncomplete);
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 4, 10),
                                     drawn.chart, "t");
  EXPECT_NE(page.find("tasks ready and not started: at most 1, 0 s to 10 s"),
            std::string::npos);
  EXPECT_NE(page.find("<path d=\"M0 160H500V10H1000\""), std::string::npos);
}

TEST(HeatCells, RowsNameTheProcessorsTheyMerge) {
  // 9,216 processors make 1,844 groups of 5; drawn as at most 100 rows,
  // 19 groups a row: 95 processors. Fifty processors keep a row each.
  EXPECT_EQ(heat_cells_group_size(HeatMap(0, 9215, 0, 1)), 95);
  EXPECT_EQ(processor_groups(heat_cells_group_size(HeatMap(0, 9215, 0, 1))),
            "groups of 95 processors");
  EXPECT_EQ(heat_cells_group_size(HeatMap(1, 50, 0, 1)), 1);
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
    const Drawn drawn = draw(kTrace, c.schedule);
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
  const Drawn drawn = draw(kTrace, "1 0 10 1 2\n");
  const std::string page = html_page(drawn.audit, compute_metrics(drawn.audit.scheduled, 4, 10),
                                     drawn.chart, "t");
  EXPECT_NE(page.find("<style>\n" + style + "</style>\n"), std::string::npos);
  EXPECT_NE(page.find("<script>\n" + script + "</script>\n</body>"), std::string::npos);
}

TEST(HtmlPage, GivesTheScriptTheTracesClock) {
  // From the trace's header to the page's data and the note above the chart.
  const std::string keys = "; UnixStartTime: 843480031\n; TimeZoneString: Nowhere/Land\n";
  Drawn drawn = draw(keys + kTrace, "1 0 10 1 2\n");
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

}  // namespace
}  // namespace tessivo
