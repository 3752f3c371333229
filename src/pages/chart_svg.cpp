/*
 * Builds a chart as one standalone SVG string of fixed size. The frame sets the scale, and the
 * scale places both the shapes and the axis ticks, so the two agree. The local Markup and the
 * append functions write to the same string, so call order is document order, and a start tag must
 * be ended before an append function is called. Shapes are clipped to the plot box; axes and
 * labels come after, outside the clip.
 */
#include "pages/chart_svg.h"

#include "chart/chart_frame.h"
#include "chart/chart_scale.h"
#include "chart/round_ticks.h"
#include "pages/chart_shapes.h"
#include "pages/markup.h"
#include "time/time_ticks.h"

namespace tessivo {

std::string chart_svg(const Audit& audit, const ChartBuilder& chart, const std::string& title) {
  const ChartFrame frame = chart_frame(audit, chart, time_precision(audit));
  constexpr double kLeft = 80;
  constexpr double kTop = 40;
  constexpr double kWidth = 1000;
  constexpr double kHeight = 600;
  // Room for the text under the plot: tick labels at 18, their context at 31 and the axis name at
  // 49 below its edge.
  constexpr double kBottom = 56;
  ChartScale scale;
  // The divisor is the frame's time span, so t1 must lie past t0. Vertically, 4 processors get
  // rows 600 / 4 = 150 high.
  scale.x = {kLeft, static_cast<double>(frame.t0), 1,
             kWidth / static_cast<double>(frame.t1 - frame.t0)};
  scale.y = {kTop, static_cast<double>(frame.p0), 1, kHeight / static_cast<double>(frame.rows())};

  std::string out;
  Markup m(out);
  m.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  m.open("svg").attribute("xmlns", "http://www.w3.org/2000/svg").attribute("version", "1.1");
  m.attribute("width", kLeft + kWidth + 20).attribute("height", kTop + kHeight + kBottom);
  m.attribute("font-family", "sans-serif").attribute("font-size", 12).end().line();
  m.element("title", title).line();
  m.open("rect").attribute("x", 0).attribute("y", 0).attribute("width", "100%");
  m.attribute("height", "100%").attribute("fill", "#ffffff").end_empty().line();
  m.open("text").attribute("x", kLeft).attribute("y", 24).attribute("font-size", 14).end();
  m.text(title).text(": ").text(verdict_name(audit.verdict)).close("text").line();
  // Leaves the start tag open so that the caller can add paint; the background and the clip path
  // thus share one geometry.
  const auto plot_box = [&] {
    m.open("rect").attribute("x", kLeft).attribute("y", kTop).attribute("width", kWidth);
    return m.attribute("height", kHeight);
  };
  plot_box().attribute("fill", "#f8f8f8").attribute("stroke", "#888888").end_empty().line();

  m.open("clipPath").attribute("id", "plot").end();
  plot_box().end_empty().close("clipPath").line();
  m.open("g").attribute("clip-path", "url(#plot)").end().line();
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    append_heat_cells(out, *heat, frame, scale);
  } else {
    append_task_rects(out, audit, chart, frame, scale, false);
  }
  // Drawn after the tasks or cells because SVG paints in document order, which keeps the mark on
  // top.
  append_violation_mark(out, audit, chart, frame, scale, false);
  m.close("g").line();

  // The axes: time below, processors on the left.
  const double bottom = kTop + kHeight;
  const auto tick = [&](double x1, double x2, double y1, double y2) {
    m.open("line").attribute("x1", x1).attribute("x2", x2).attribute("y1", y1);
    m.attribute("y2", y2).attribute("stroke", "#444444").end_empty().line();
  };
  const auto label = [&](double x, double y, const char* anchor) -> Markup& {
    return m.open("text").attribute("x", x).attribute("y", y).attribute("text-anchor", anchor);
  };
  // Times in whole seconds have ticks of whole seconds (times with
  // fractions, counted in microseconds, may have finer ones); they
  // read as dates or durations (time_ticks.h), a tick's context (the date
  // below times of day) on a second line.
  const TraceTime clock = TraceTime::of(chart.clock().unix_start, chart.clock().zone);
  // Ticks are chosen in seconds while the scale takes frame units: in microseconds, a tick at 2 s
  // is placed at 2000000.
  const auto units = static_cast<double>(frame.units_per_second());
  for (const TimeTick& time : time_ticks(clock, static_cast<double>(frame.t0) / units,
                                         static_cast<double>(frame.t1) / units, 8,
                                         frame.precision == TimePrecision::kWholeSeconds)) {
    const double x = scale.x(time.time * units);
    tick(x, x, bottom, bottom + 5);
    label(x, bottom + 18, "middle").end().text(time.label).close("text").line();
    if (!time.context.empty()) {
      label(x, bottom + 31, "middle").attribute("fill", "#555555").end();
      m.text(time.context).close("text").line();
    }
  }
  for (const double p :
       round_ticks(static_cast<double>(frame.p0), static_cast<double>(frame.p1), 10, true)) {
    // Half a row down, to the middle of the processor's row: with rows 150 high from processor 0,
    // processor 2 gets 40 + 300 + 75 = 415.
    const double y = scale.y(p) + scale.y.length / 2;
    tick(kLeft - 5, kLeft, y, y);
    label(kLeft - 8, y + 4, "end").end().number(p).close("text").line();
  }
  label(kLeft + kWidth / 2, bottom + 49, "middle").end().text(clock.axis_name()).close("text");
  m.line();
  const double middle = kTop + kHeight / 2;
  // Turns the text about its own anchor, (16, 340), so it stays centred on the plot's height.
  label(16, middle, "middle").attribute("transform", "rotate(-90 16 " + coordinate(middle) + ")");
  m.end().text("processor").close("text").line();
  m.close("svg").line();
  return out;
}

}  // namespace tessivo
