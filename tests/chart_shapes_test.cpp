/*
 * Checks the SVG text that shows where a schedule line broke a rule, and how many processors one
 * drawn row of a heat map stands for. The mark tests write a trace and a schedule as text, have
 * draw() turn them into an audit and its chart, and pass both to mark(), whose text is compared
 * whole or searched. The heat map test needs no audit: it builds maps straight from a processor
 * range.
 */
#include "pages/chart_shapes.h"

#include <string>

#include <gtest/gtest.h>

#include "drawn_chart.h"

namespace tessivo {
namespace {

// The violation mark in data units: one unit a time step and a processor.
std::string mark(const Drawn& drawn) {
  const ChartScale scale;
  std::string out;
  // The frame is computed from the same audit and chart as the mark, so its edges and limits agree
  // with the rows drawn. Since out starts empty, the result is the mark alone and can be compared
  // exactly.
  append_violation_mark(out, drawn.audit, drawn.chart, chart_frame(drawn.audit, drawn.chart, time_precision(drawn.audit)),
                        scale, false);
  return out;
}

// The same tasks on one processor (m = 0).
const std::string kTraceOfOneProcessor =
    "; MaxJobs: 3\n; MaxProcs: 0\n1 0 0 10 1\n2 5 0 20 1\n3 0 0 10 1\n";

TEST(ViolationMark, EachCheckIsDrawnWhereItFailed) {
  // This piece closes its element, while kLimit leaves it open, because the ready-time case still
  // has to add a dash pattern before the closing slash.
  constexpr const char* kRed = " fill=\"#ff0000\" fill-opacity=\"0.6\" stroke=\"#d00000\" "
                               "stroke-width=\"2\"/>\n";
  constexpr const char* kLimit = " stroke=\"#d00000\" stroke-width=\"2\"";
  struct Case {
    const char* name;
    const std::string& trace;
    const char* schedule;
    std::string expected;
  };
  // A rectangle covers only processors inside the chart, while data-processor names the one that
  // failed. With m = 4 and processors 4 and 6, the rectangle is row 4, the failure is 6 and the
  // limit is y = 5, the lower edge of row 4. With m = 0 and processor 1 no row is left to fill, so
  // the limit line stands alone.
  const Case cases[] = {
      {"before its ready time: the ready time marked", kDrawnTrace, "2 0 20 3\n",
       std::string("<g class=\"violation\" data-task=\"2\" data-processor=\"3\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"3\" width=\"20\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"5\" x2=\"5\" y1=\"0\" y2=\"5\"" + kLimit +
           " stroke-dasharray=\"6,3\"/>\n</g>\n"},
      {"above m: the edge below processor m", kDrawnTrace, "1 0 10 4 6\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"6\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"4\" width=\"10\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"5\" y2=\"5\"" + kLimit + "/>\n</g>\n"},
      {"above m = 0: the edge below processor 0", kTraceOfOneProcessor, "1 0 10 1\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"1\" data-line=\"1\">\n"
                   "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"1\" y2=\"1\"") + kLimit +
           "/>\n</g>\n"},
      {"below 0: the edge above processor 0", kDrawnTrace, "1 0 10 -1 0\n",
       std::string("<g class=\"violation\" data-task=\"1\" data-processor=\"-1\" data-line=\"1\">\n"
                   "<rect x=\"0\" y=\"0\" width=\"10\" height=\"1\"") + kRed +
           "<line class=\"limit\" x1=\"0\" x2=\"10\" y1=\"0\" y2=\"0\"" + kLimit + "/>\n</g>\n"},
      {"overlap: at the processor met", kDrawnTrace, "1 0 10 1 2\n3 5 15 3 2\n",
       std::string("<g class=\"violation\" data-task=\"3\" data-processor=\"2\" data-line=\"2\">\n"
                   "<rect x=\"5\" y=\"2\" width=\"10\" height=\"2\"") + kRed + "</g>\n"},
      {"processor count: the whole line, at its first processor", kDrawnTrace, "1 0 10 3\n",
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
    // Ids 2 to 9 start at 10 and ids 10 to 19 at 20, on processor id % 10, so these tasks never
    // overlap and none starts before task 1 ends at 10.
    const std::int32_t start = 10 * (id / 10 + 1);
    schedule += std::to_string(id) + " " + std::to_string(start) + " " +
                std::to_string(start + 10) + " " + std::to_string(id % 10) + "\n";
  }
  trace += std::to_string(tasks) + " 0 0 10 3\n";
  // The last line is the one that fails. The lines before it give one rectangle each, kMaxShapes +
  // 1 in all, just over the limit for shapes.
  schedule += std::to_string(tasks) + " 5 15 1 2 3\n";
  const Drawn drawn = draw(trace, schedule);
  // The outline is expected only in this mode: the overlap case above, drawn as shapes, has no
  // conflict rectangle.
  ASSERT_FALSE(drawn.chart.drawn_as_shapes());
  const std::string drawing = mark(drawn);
  EXPECT_NE(drawing.find("<rect class=\"conflict\" data-task=\"1\" x=\"0\" y=\"1\" width=\"10\" "
                         "height=\"2\" fill=\"none\""),
            std::string::npos)
      << drawing;
  // Processors 1 and 2 are neighbours, so they form one range, and hence one outline of height 2.
  EXPECT_EQ(drawn.audit.violations.front().conflict_ranges.size(), 1u);
}

TEST(HeatCells, RowsNameTheProcessorsTheyMerge) {
  // 9,216 processors make 1,844 groups of 5; drawn as at most 100 rows,
  // 19 groups a row: 95 processors. Fifty processors keep a row each.
  EXPECT_EQ(heat_cells_group_size(HeatMap(0, 9215, 0, 1)), 95);
  EXPECT_EQ(processor_groups(heat_cells_group_size(HeatMap(0, 9215, 0, 1))),
            "groups of 95 processors");
  EXPECT_EQ(heat_cells_group_size(HeatMap(1, 50, 0, 1)), 1);
}

}  // namespace
}  // namespace tessivo
