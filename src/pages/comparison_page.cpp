#include "pages/comparison_page.h"

#include <cstdint>
#include <string>

#include "chart/chart_frame.h"
#include "chart/chart_scale.h"
#include "io/text_format.h"
#include "pages/chart_shapes.h"
#include "pages/comparison_plots.h"
#include "pages/markup.h"
#include "pages/page_head.h"
#include "time/trace_time.h"
// kPageStyle, and kComparisonStyle and kComparisonScript (comparison.css and
// comparison.js): embedded by the build.
#include "comparison_assets.h"
#include "page_assets.h"

namespace tessivo {

namespace {

// A schedule's swatch: a square of its colour.
void swatch(Markup& m, std::size_t k) {
  m.open("span").attribute("class", "swatch").attribute("style", "background:" + schedule_color(k));
  m.end().close("span");
}

// The legend: a swatch and the label per schedule; a click hides or shows
// its curves (comparison.js).
void legend(Markup& m, std::span<const ComparedSchedule> schedules) {
  m.open("ul").attribute("class", "legend").end();
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    const bool data = has_data(schedules[k]);
    m.open("li").attribute("data-schedule", k);
    if (!data) m.attribute("class", "no-data");
    m.end();
    swatch(m, k);
    m.text(schedules[k].label).raw(data ? "" : " (no data)").close("li");
  }
  m.close("ul").line();
}

// The comparison table (a form of ComparisonTable beside the text forms,
// made of the same rows): a row per schedule, its swatch, label and
// verdict, then the values as shown, the best of each column in bold; the
// note on the tasks when the schedules ran different ones; then the message
// of every schedule that has one.
void table_section(Markup& m, std::span<const ComparedSchedule> schedules,
                   const ComparisonTable& table) {
  m.open("section").attribute("id", "headline").end().element("h2", "Headline metrics").line();
  m.open("table").attribute("id", "comparison-table").end().line();
  m.open("tr").end().element("th", kLabelColumn).element("th", "verdict");
  for (const std::string& column : table.columns) m.element("th", column);
  m.close("tr").line();
  for (std::size_t row = 0; row < table.labels.size(); ++row) {
    m.open("tr").attribute("data-schedule", row).end().open("td").end();
    swatch(m, row);
    m.text(table.labels[row]).close("td");
    m.element("td", row < schedules.size() ? verdict_name(schedules[row].audit.verdict) : "");
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (table.best[row][c]) {
        m.open("td").attribute("class", "best").end().element("strong", table.cells[row][c]);
        m.close("td");
      } else {
        m.element("td", table.cells[row][c]);
      }
    }
    m.close("tr").line();
  }
  m.close("table").line();
  m.open("p").attribute("class", "series-label").end();
  m.raw("The best value of each column is in bold.").close("p").line();
  if (const std::string note = tasks_note(table); !note.empty()) {
    m.open("p").attribute("class", "series-label").attribute("id", "tasks-note").end();
    m.text(note).close("p").line();
  }
  bool messages = false;
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    const ComparedSchedule& s = schedules[k];
    if (!s.audit.message) continue;
    if (!messages) m.open("ul").attribute("id", "messages").end().line();
    messages = true;
    const char* verdict = verdict_name(s.audit.verdict);
    m.open("li").attribute("data-schedule", k).attribute("class", verdict).end();
    m.element("strong", s.label).raw(" (").text(s.file).raw("), ").text(verdict).raw(": ");
    m.text(*s.audit.message).close("li").line();
  }
  if (messages) m.close("ul").line();
  m.close("section").line();
}

// One schedule's Gantt chart, drawn as the single schedule's page draws it
// (its frame and drawing units, its rectangles or heat map, the first
// violation's mark), without axes of its own: the line above it names the
// time span and the processors on view. Its data-t0, data-p0, data-sx and
// data-sy tell the script how drawing units map to times and processors.
void gantt(Markup& m, std::string& out, const ComparedSchedule& s, const ChartBuilder& chart,
           const TraceTime& clock, TimePrecision precision, std::size_t k) {
  m.open("div").attribute("class", "gantt").attribute("data-schedule", k);
  if (k != 0) m.flag("hidden");
  m.end().line();
  if (!has_data(s)) {
    m.open("p").attribute("class", "no-data").end().text(s.label).raw(" has no chart: ");
    m.text(s.audit.message.value_or("its audit ended in an error")).close("p").line();
    m.close("div").line();
    return;
  }
  const ChartFrame frame = chart_frame(s.audit, chart, precision);
  const ChartScale scale = page_scale(frame);
  m.open("p").attribute("class", "series-label").end().text(s.label).raw(": ");
  // The span in whole seconds (times with fractions rounded outward).
  const std::int64_t units = frame.units_per_second();
  const std::int64_t from = divide_rounding(frame.t0, units);
  const std::int64_t to = divide_rounding(frame.t1, units, true);
  m.open("span").attribute("class", "gantt-view").end().raw("time ");
  m.text(clock.span(from, to)).raw(", processors ").number(frame.p0).raw(" to ");
  m.number(frame.p1).close("span");
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    m.raw("; more than ");
    m.number(chart.heat_map() ? chart.max_rectangles() : ChartBuilder::kMaxShapes);
    m.raw(" rectangles, so the busy fraction of ");
    m.text(processor_groups(heat_cells_group_size(*heat))).raw(" over buckets of time");
  }
  m.raw("; wheel: zoom in time, Shift+wheel: in processors, double click: the whole chart");
  m.close("p").line();
  m.open("svg").attribute("class", "gantt-chart");
  m.attribute("viewBox", "0 0 " + coordinate(scale.x(frame.t1), scale.decimals) + " " +
                             coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals));
  m.attribute("preserveAspectRatio", "none").attribute("data-t0", frame.t0);
  m.attribute("data-p0", frame.p0).attribute("data-sx", shortest_decimal(scale.x.length));
  m.attribute("data-sy", shortest_decimal(scale.y.length));
  if (units != 1) m.attribute("data-time-scale", units);
  if (clock.calendar()) {
    m.attribute("data-unix-start", *clock.unix_start()).attribute("data-zone", clock.zone().name());
  }
  m.end().line();
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    append_heat_cells(out, *heat, frame, scale);
  } else {
    append_task_rects(out, s.audit, chart, frame, scale, true);
  }
  append_violation_mark(out, s.audit, chart, frame, scale, true);
  m.close("svg").line().close("div").line();
}

}  // namespace

std::string comparison_page(std::span<const ComparedSchedule> schedules,
                            std::span<const ChartBuilder> charts, const ComparisonTable& table,
                            const std::string& title) {
  std::string style(kPageStyle);
  style += kComparisonStyle;
  std::string out = page_head(title, style);
  Markup m(out);
  m.open("body").attribute("class", "comparison").end().line();
  m.open("header").attribute("class", "banner compared").end().open("h1").end();
  m.number(schedules.size()).raw(" schedules compared").close("h1").element("p", title);
  m.close("header").line().open("main").end().line();
  table_section(m, schedules, table);
  legend(m, schedules);

  const TimeSpan span = common_span(schedules);
  // One trace: every chart has its clock.
  const TraceClock trace_clock = charts.empty() ? TraceClock{} : charts.front().clock();
  const TraceTime clock = TraceTime::of(trace_clock.unix_start, trace_clock.zone);
  m.open("section").attribute("id", "over-time").end();
  m.open("p").attribute("class", "series-label").attribute("id", "time-note").end();
  m.text(clock.note()).close("p").line();
  m.element("h2", "Utilization over time").line();
  over_time_plot(m, schedules, span, clock, true);
  m.element("h2", "Queue length over time").line();
  over_time_plot(m, schedules, span, clock, false);
  m.close("section").line();

  m.open("section").attribute("id", "distributions").end().element("h2", "Waiting time").line();
  distribution_plot(m, schedules, false, table.common);
  m.open("h2").end().raw("Bounded slowdown (tau ");
  m.text(shortest_decimal(schedules.empty() ? 10 : schedules.front().metrics.tau));
  m.raw(")").close("h2").line();
  distribution_plot(m, schedules, true, table.common);
  m.open("p").attribute("class", "series-label").end();
  m.raw("The fraction of each schedule's tasks at or below a value; at most ");
  m.number(kDistributionPoints).raw(" steps per schedule.").close("p").line();
  m.close("section").line();
  start_differences(m, schedules, clock, span.precision);

  m.open("section").attribute("id", "gantt-section").end().element("h2", "Gantt chart").line();
  m.open("label").end().raw("Schedule ").open("select").attribute("id", "gantt-choice").end();
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    m.open("option").attribute("value", k).end().text(schedules[k].label).close("option");
  }
  m.close("select").close("label").line();
  for (std::size_t k = 0; k < schedules.size() && k < charts.size(); ++k) {
    gantt(m, out, schedules[k], charts[k], clock, span.precision, k);
  }
  m.close("section").line().close("main").line();
  m.open("script").end().line().raw(kComparisonScript).close("script").line();
  m.close("body").line().close("html").line();
  return out;
}

}  // namespace tessivo
