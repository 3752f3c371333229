#include "pages/html_page.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "chart/chart_frame.h"
#include "chart/chart_scale.h"
#include "chart/time_series.h"
#include "io/text_format.h"
#include "pages/chart_data.h"
#include "pages/chart_shapes.h"
#include "pages/markup.h"
#include "pages/page_head.h"
#include "pages/series_path.h"
#include "pages/task_encoding.h"
#include "text_output/summary.h"
#include "time/time_ticks.h"
#include "time/trace_time.h"
// kPageStyle and kPageScript: page.css and page.js, embedded by the build.
#include "page_assets.h"

namespace tessivo {

namespace {

// The summary's rows as a table; a whole number of five digits or more has
// its digits grouped by three (grouped_digits).
void table(Markup& m, const Rows& rows, bool header) {
  m.open("table").end().line();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    m.open("tr").end();
    const char* cell = header && r == 0 ? "th" : "td";
    for (const std::string& value : rows[r]) m.element(cell, grouped_digits(value));
    m.close("tr").line();
  }
  m.close("table").line();
}

// The time axis under a series chart over [t0, t1]: a tick and its label
// (and the context below it: the date under times of day) at each of about
// eight round times, dates or durations as the trace's header has it, as
// the comparison page's plots have them. The chart is stretched to the
// page's width, so the axis places its ticks in percent of it; a label at
// either end stands inside it.
void time_axis(Markup& m, std::int64_t t0, std::int64_t t1, const TraceTime& clock) {
  m.open("svg").attribute("class", "series-axis").end();
  const double span = static_cast<double>(std::max<std::int64_t>(t1 - t0, 1));
  for (const TimeTick& tick : time_ticks(clock, static_cast<double>(t0), static_cast<double>(t1), 8, true)) {
    const double fraction = (tick.time - static_cast<double>(t0)) / span;
    const std::string x = coordinate(100 * fraction) + "%";
    const char* anchor = fraction < 0.03 ? "start" : fraction > 0.97 ? "end" : "middle";
    m.open("line").attribute("x1", x).attribute("x2", x).attribute("y1", 0).attribute("y2", 4);
    m.end_empty();
    m.open("text").attribute("x", x).attribute("y", 15).attribute("text-anchor", anchor).end();
    m.text(tick.label).close("text");
    if (!tick.context.empty()) {
      m.open("text").attribute("class", "context").attribute("x", x).attribute("y", 28);
      m.attribute("text-anchor", anchor).end().text(tick.context).close("text");
    }
  }
  m.close("svg");
}

// A step series as a small chart: a path in a 1000 x 160 box, stretched to
// the page's width, over its time axis.
void series_chart(Markup& m, const char* id, const StepSeries& series, std::int64_t t0,
                  std::int64_t t1, std::int64_t units, const TraceTime& clock, const char* what) {
  m.open("p").attribute("class", "series-label").end().text(what);
  if (series.times.empty()) {
    m.raw(": nothing to draw.").close("p").line();
    return;
  }
  double highest = 0;
  for (const double v : series.values) highest = std::max(highest, v);
  const double top = highest > 0 ? highest : 1;
  const double span = static_cast<double>(std::max<std::int64_t>(t1 - t0, 1));
  ChartScale scale;
  scale.x = {0, static_cast<double>(t0), span, 1000};
  scale.y = {160, 0, top, -150};
  // The span and the buckets in whole seconds (times with fractions, `units`
  // a second, rounded outward).
  const auto seconds = [&](std::int64_t t, bool up) { return divide_rounding(t, units, up); };
  m.raw(": at most ").text(readable_number(highest)).raw(", ");
  m.text(clock.span(seconds(t0, false), seconds(t1, true)));
  if (series.bucket > 0) {
    m.raw("; means over buckets of ").text(TraceTime().instant(seconds(series.bucket, true)));
  }
  m.close("p").line();
  // The axes' titles: the value up the left, time below.
  m.open("div").attribute("class", "series-box").end();
  m.open("div").attribute("class", "axis-title y-title").end().text(what).close("div");
  m.open("svg").attribute("class", "series").attribute("id", id);
  m.attribute("viewBox", "0 0 1000 160").attribute("preserveAspectRatio", "none").end();
  m.open("path").attribute("d", step_path(series, t1, scale)).attribute("fill", "none");
  m.attribute("stroke", "#1f4e9a").attribute("stroke-width", "1.5");
  m.attribute("vector-effect", "non-scaling-stroke").end_empty().close("svg");
  m.raw("<div></div>");
  time_axis(m, t0, t1, clock);
  m.raw("<div></div>");
  m.open("div").attribute("class", "axis-title").end().text("time").close("div");
  m.close("div").line();
}

// The most bytes of tasks a page carries (base64 makes them a third more):
// every trace's page stays under 30 MB. The FCFS schedules of real traces
// take 5 to 11 bytes a task, so a million rectangles fit.
constexpr std::size_t kMaxEncodedBytes = 20'000'000;

// The legend of the Gantt chart: a line for each kind of mark it holds.
void legend(Markup& m, const Audit& audit, const HeatMap* heat) {
  // Each entry's swatch and words are the page's own markup.
  const auto entry = [&](const std::string& swatch, const std::string& words) {
    m.raw("<li><svg class=\"mark\" viewBox=\"0 0 28 14\">").raw(swatch).raw("</svg>");
    m.raw(words).close("li").line();
  };
  m.open("ul").attribute("class", "chart-legend").attribute("id", "legend").end().line();
  if (heat != nullptr) {
    entry("<rect x=\"1\" y=\"1\" width=\"13\" height=\"12\" fill=\"#1f4e9a\"/>"
          "<rect x=\"14\" y=\"1\" width=\"13\" height=\"12\" fill=\"#1f4e9a\" "
          "fill-opacity=\"0.3\"/>",
          "busy fraction of " + processor_groups(heat->group_size()) +
              " over a bucket of time: the darker, the busier");
  } else {
    std::string swatch;
    Markup tasks(swatch);
    for (const int id : {1, 2, 3}) {
      tasks.open("rect").attribute("x", 1 + 9 * (id - 1)).attribute("y", 1);
      tasks.attribute("width", 8).attribute("height", 12).attribute("fill", task_color(id));
      tasks.end_empty();
    }
    entry(swatch, "a task from its start to its finish on a run of its processors, one colour "
                  "per task (its id inside when it fits); hovering one outlines all of its "
                  "rectangles");
  }
  const LineViolation* v = first_drawn_violation(audit);
  if (v != nullptr) {
    entry("<rect x=\"2\" y=\"2\" width=\"24\" height=\"10\" fill=\"#ff0000\" "
          "fill-opacity=\"0.6\" stroke=\"#d00000\" stroke-width=\"2\"/>",
          "the first violation: the time its line asked for, on the line's processors, "
          "outlined in red");
    if (v->conflict()) {
      entry("<rect x=\"2\" y=\"2\" width=\"24\" height=\"10\" fill=\"none\" "
            "stroke=\"#000\" stroke-width=\"2\"/>",
            "black outline: task " + std::to_string(*v->conflict()) +
                ", which the line overlaps");
    }
    if (v->ready()) {
      entry("<line x1=\"14\" x2=\"14\" y1=\"0\" y2=\"14\" stroke=\"#d00000\" "
            "stroke-width=\"2\" stroke-dasharray=\"4,2\"/>",
            "dashed red line: the ready time of task " + std::to_string(*v->task()) +
                ", which the line starts before");
    } else if (v->bound()) {
      entry("<line x1=\"0\" x2=\"28\" y1=\"7\" y2=\"7\" stroke=\"#d00000\" "
            "stroke-width=\"2\"/>",
            "red line: the edge of the machine (processor 0 or m) that the line's "
            "processors cross");
    } else if (v->ranges.empty()) {
      entry("<line x1=\"14\" x2=\"14\" y1=\"0\" y2=\"14\" stroke=\"#d00000\" "
            "stroke-width=\"2\" stroke-dasharray=\"4,2\"/>",
            "dashed red line: the start of the line, which names no processor on the "
            "chart");
    }
  }
  m.close("ul").line();
}

// The page lists this many violations at the most, so that a schedule that
// fails on every line still makes a page a browser opens.
constexpr std::size_t kListedViolations = 10000;

// The note below a list cut short.
void first_listed(Markup& m, std::size_t listed) {
  m.open("p").attribute("class", "note").end().raw("The first ").number(listed);
  m.raw(" are listed; <code>--json</code> writes all of them.").close("p").line();
}

void violation_list(Markup& m, const Audit& audit, const ChartFrame& frame) {
  m.open("section").end().open("h2").end().raw("Violations (").number(audit.violations.size());
  m.raw(")").close("h2").line();
  m.open("p").attribute("class", "series-label").end().raw("Click one to see it on the chart.");
  m.close("p").line();
  m.open("ol").attribute("id", "violation-list").end().line();
  const std::size_t listed = std::min(audit.violations.size(), kListedViolations);
  for (const LineViolation& v : std::span(audit.violations).first(listed)) {
    m.open("li").attribute("data-line", v.line());
    if (v.kind() != Violation::Kind::kField) {
      const std::int64_t x0 = frame.at(std::min(v.start(), v.finish())) - frame.t0;
      const std::int64_t x1 = frame.at(std::max(v.start(), v.finish())) - frame.t0;
      const std::int64_t y0 = v.lowest ? std::int64_t{*v.lowest} - frame.p0 : 0;
      const std::int64_t y1 = v.highest ? std::int64_t{*v.highest} - frame.p0 + 1 : frame.rows();
      m.attribute("data-task", *v.task()).attribute("data-x0", x0).attribute("data-x1", x1);
      m.attribute("data-y0", y0).attribute("data-y1", y1);
    }
    m.end().raw("line ").number(v.line()).raw(": ").text(v.message).close("li").line();
  }
  m.close("ol").line();
  if (listed < audit.violations.size()) first_listed(m, listed);
  m.close("section").line();
}

void missing_list(Markup& m, const Audit& audit) {
  m.open("section").attribute("id", "missing").end().open("h2").end().raw("Missing tasks (");
  m.number(audit.missing_tasks.size()).raw(")").close("h2").line().open("p").end();
  // As many ids as violations are listed at the most, so that a schedule
  // missing most of a large trace still makes a page of bounded size.
  const std::size_t listed = std::min(audit.missing_tasks.size(), kListedViolations);
  for (std::size_t k = 0; k < listed; ++k) {
    if (k > 0) m.raw(", ");
    m.number(audit.missing_tasks[k]);
  }
  m.close("p").line();
  if (listed < audit.missing_tasks.size()) first_listed(m, listed);
  m.close("section").line();
}

}  // namespace

std::string html_page(const Audit& audit, const Metrics& metrics, const ChartBuilder& chart,
                      const std::string& title) {
  const ChartFrame frame = chart_frame(audit, chart, time_precision(audit));
  const ChartScale scale = page_scale(frame);
  const TraceTime clock = TraceTime::of(chart.clock().unix_start, chart.clock().zone);
  const char* verdict = verdict_name(audit.verdict);
  std::string out = page_head(title, kPageStyle);
  Markup m(out);
  m.open("body").attribute("data-verdict", verdict).end().line();
  m.open("header").attribute("class", std::string("banner ") + verdict).end();
  m.element("h1", verdict);
  if (audit.message) m.open("p").attribute("id", "message").end().text(*audit.message).close("p");
  m.element("p", title).close("header").line().open("main").end().line();

  m.open("section").end().element("h2", "Metrics").line();
  table(m, value_rows(audit, metrics), false);
  table(m, distribution_rows(metrics), true);
  m.close("section").line();

  m.open("section").end().element("h2", "Gantt chart").line();
  // The tasks as bytes for the script, unless they would make the page too
  // large: then the heat map of the rectangles.
  EncodedTasks encoded;
  if (!chart.heat_map()) encoded = encode_tasks(audit, chart, frame);
  const bool too_large = encoded.bytes.size() > kMaxEncodedBytes;
  if (too_large) encoded = EncodedTasks{};
  const HeatMap* heat = chart.heat_map() ? &*chart.heat_map()
                                         : too_large ? chart.shapes_heat_map() : nullptr;
  if (heat != nullptr) {
    m.open("p").attribute("class", "note").end().raw("The chart would hold ");
    m.number(chart.rectangles_seen()).raw(" rectangles, ");
    if (too_large) {
      m.raw("too many to carry in the page");
    } else {
      m.raw("more than ").number(chart.max_rectangles());
    }
    m.raw(", so it shows the busy fraction of ").text(processor_groups(heat->group_size()));
    m.raw(" over buckets of time instead. For a full chart of a part of the schedule, name a "
          "window: <code>--from T --to T</code> for a time span, <code>--processors "
          "A-B</code> for a range of processors.");
    m.close("p").line();
  }
  m.open("p").attribute("class", "series-label").attribute("id", "time-note").end();
  m.text(clock.note()).close("p").line();
  m.open("div").attribute("class", "controls").end();
  m.raw("Wheel: zoom in time (Shift+wheel: processors). Drag: zoom to a box. Shift+drag, or "
        "the arrow keys once the chart was clicked: pan. ");
  m.open("button").attribute("id", "reset").end().raw("Reset").close("button").raw(" ");
  m.open("span").attribute("id", "view").end().close("span");
  if (violation_focus(audit, frame)) {
    m.raw(" ").open("span").attribute("id", "focus-note").end();
    m.raw("Showing the first violation; Reset shows the whole schedule.").close("span");
  }
  m.close("div").line();
  m.open("div").attribute("id", "chart-box").end();
  m.open("div").attribute("class", "axis-title y-title").end().text("processor").close("div");
  m.open("svg").attribute("id", "y-axis").end().close("svg");
  m.open("div").attribute("id", "plot").attribute("tabindex", 0).end();
  m.open("canvas").attribute("id", "heat").end().close("canvas");
  m.open("canvas").attribute("id", "tasks").end().close("canvas").line();
  m.open("svg").attribute("id", "gantt");
  m.attribute("viewBox", "0 0 " + coordinate(scale.x(frame.t1), scale.decimals) + " " +
                             coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals));
  m.attribute("preserveAspectRatio", "none").end().line();
  append_task_rects(out, audit, chart, frame, scale, true);
  append_violation_mark(out, audit, chart, frame, scale, true);
  m.close("svg");
  m.open("canvas").attribute("id", "overlay").end().close("canvas");
  m.open("div").attribute("id", "band").end().close("div");
  m.open("div").attribute("id", "tooltip").end().close("div").close("div");
  m.raw("<div></div><div></div>");
  m.open("svg").attribute("id", "x-axis").end().close("svg");
  m.raw("<div></div><div></div>");
  m.open("div").attribute("class", "axis-title").end().text("time").close("div");
  m.close("div").line();
  legend(m, audit, heat);
  m.close("section").line();

  if (!audit.violations.empty()) violation_list(m, audit, frame);
  if (!audit.missing_tasks.empty()) missing_list(m, audit);

  m.open("section").end().element("h2", "Utilization over time").line();
  series_chart(m, "utilization",
               utilization_over_time(audit.scheduled, audit.m.value_or(0), frame.t0, frame.t1, frame.precision),
               frame.t0, frame.t1, frame.units_per_second(), clock, "busy processors / m");
  m.element("h2", "Queue length over time").line();
  series_chart(m, "queue",
               queue_over_time(audit.scheduled, audit.unstarted_ready, frame.t0, frame.t1, frame.precision),
               frame.t0, frame.t1, frame.units_per_second(), clock, "tasks ready and not started");
  m.close("section").line().close("main").line();
  m.open("script").attribute("id", "chart-data").attribute("type", "application/json").end();
  m.raw(chart_json(audit, chart, frame, heat, encoded, clock)).close("script").line();
  m.open("script").end().line().raw(kPageScript).close("script").line();
  m.close("body").line().close("html").line();
  return out;
}

}  // namespace tessivo
