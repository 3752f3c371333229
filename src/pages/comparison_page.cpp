#include "pages/comparison_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/metrics.h"
#include "pages/chart_drawing.h"
#include "pages/html_page.h"
#include "chart/time_series.h"
#include "time/time_ticks.h"
#include "io/text_format.h"
// kPageStyle, and kComparisonStyle and kComparisonScript (comparison.css and
// comparison.js): embedded by the build.
#include "comparison_assets.h"
#include "page_assets.h"

namespace tessivo {

namespace {

// The schedules' colours, distinct for the first eight, then again.
constexpr std::string_view kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                         "#9467bd", "#17becf", "#8c564b", "#e377c2"};

std::string color(std::size_t schedule) {
  return std::string(kPalette[schedule % std::size(kPalette)]);
}

// A distribution is drawn from this many of its points at the most, and the
// start-time differences from this many columns of a lowest and a highest
// point each: a page of 300,000-task schedules stays small.
constexpr std::size_t kDistributionPoints = 256;
constexpr std::size_t kDifferenceColumns = 500;

bool has_data(const ComparedSchedule& schedule) {
  return schedule.audit.verdict != Verdict::kError;
}

std::string schedule_attribute(std::size_t k) {
  return " data-schedule=\"" + std::to_string(k) + "\"";
}

// A plot of fixed proportions, its axes and labels in the picture: the
// data's box [x_lo, x_hi] x [y_lo, y_hi] drawn into [kLeft, kRight] x
// [kTop, kBottom] of a viewBox of kWidth x kHeight.
struct Plot {
  static constexpr double kWidth = 1000;
  static constexpr double kHeight = 262;
  static constexpr double kLeft = 70;
  static constexpr double kRight = 985;
  static constexpr double kTop = 10;
  static constexpr double kBottom = 215;

  double x_lo = 0;
  double x_hi = 1;
  double y_lo = 0;
  double y_hi = 1;

  double x(double value) const { return kLeft + (value - x_lo) / (x_hi - x_lo) * (kRight - kLeft); }
  double y(double value) const {
    return kBottom - (value - y_lo) / (y_hi - y_lo) * (kBottom - kTop);
  }
};

// A plot's box with the data's span widened where it is empty.
Plot plot_of(double x_lo, double x_hi, double y_lo, double y_hi) {
  if (!(x_hi > x_lo)) x_hi = x_lo + 1;
  if (!(y_hi > y_lo)) y_hi = y_lo + 1;
  return Plot{x_lo, x_hi, y_lo, y_hi};
}

std::string text_at(double x, double y, const char* anchor, const std::string& text) {
  return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" +
         anchor + "\">" + xml_escape(text) + "</text>\n";
}

// A tick of an axis: its position in the data's units, its label, and a
// second line below the label, or none (a time axis's date below times of
// day, TimeTick).
struct AxisTick {
  double at;
  std::string label;
  std::string context;
};

// The opening of a plot's <svg class="plot CLASSES">: its frame, the ticks
// of both axes, with a line across the plot at each y tick, and the axes'
// names.
std::string plot_start(const std::string& classes, const Plot& plot,
                       const std::vector<AxisTick>& x_ticks,
                       const std::vector<AxisTick>& y_ticks,
                       const std::string& x_name, const std::string& y_name) {
  std::string out = "<svg class=\"plot " + classes + "\" viewBox=\"0 0 " +
                    coordinate(Plot::kWidth) + " " + coordinate(Plot::kHeight) + "\">\n";
  out += "<rect class=\"frame\" x=\"" + coordinate(Plot::kLeft) + "\" y=\"" +
         coordinate(Plot::kTop) + "\" width=\"" + coordinate(Plot::kRight - Plot::kLeft) +
         "\" height=\"" + coordinate(Plot::kBottom - Plot::kTop) + "\"/>\n";
  for (const auto& [at, label, context] : x_ticks) {
    const double x = plot.x(at);
    out += "<line class=\"tick\" x1=\"" + coordinate(x) + "\" x2=\"" + coordinate(x) +
           "\" y1=\"" + coordinate(Plot::kBottom) + "\" y2=\"" + coordinate(Plot::kBottom + 4) +
           "\"/>\n" + text_at(x, Plot::kBottom + 16, "middle", label);
    if (!context.empty()) out += text_at(x, Plot::kBottom + 29, "middle", context);
  }
  for (const auto& [at, label, context] : y_ticks) {
    const double y = plot.y(at);
    out += "<line class=\"grid\" x1=\"" + coordinate(Plot::kLeft) + "\" x2=\"" +
           coordinate(Plot::kRight) + "\" y1=\"" + coordinate(y) + "\" y2=\"" + coordinate(y) +
           "\"/>\n" + text_at(Plot::kLeft - 6, y + 4, "end", label);
  }
  out += text_at((Plot::kLeft + Plot::kRight) / 2, Plot::kHeight - 4, "middle", x_name);
  out += "<text x=\"14\" y=\"" + coordinate((Plot::kTop + Plot::kBottom) / 2) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
         coordinate((Plot::kTop + Plot::kBottom) / 2) + ")\">" + xml_escape(y_name) + "</text>\n";
  return out;
}

// A tick's value as a label: the shortest form (1.5e+08 rather than
// 150000000) of the value without the error its sum of steps gathered.
std::string tick_label(double value) {
  return shortest_decimal(std::round(value * 1e6) / 1e6 + 0.0);  // + 0.0: never "-0"
}

// Linear ticks over [low, high], labelled with their values.
std::vector<AxisTick> linear_ticks(double low, double high, int count, bool whole) {
  std::vector<AxisTick> out;
  for (const double t : ticks(low, high, count, whole)) out.push_back({t, tick_label(t), ""});
  return out;
}

// Ticks of the trace's times over [low, high]: dates or durations
// (time_ticks.h).
std::vector<AxisTick> time_axis_ticks(const TraceTime& clock, double low, double high) {
  std::vector<AxisTick> out;
  for (TimeTick& tick : time_ticks(clock, low, high, 8, true)) {
    out.push_back({tick.time, std::move(tick.label), std::move(tick.context)});
  }
  return out;
}

std::string curve(std::size_t k, const std::string& d, const char* kind) {
  return "<path class=\"" + std::string(kind) + "\"" + schedule_attribute(k) + " d=\"" + d +
         "\" stroke=\"" + color(k) + "\"/>\n";
}

// The time span every schedule's curves share: from the first ready time of
// any to the last finish of any.
struct TimeSpan {
  std::int64_t from = 0;
  std::int64_t to = 1;
};

TimeSpan common_span(std::span<const ComparedSchedule> schedules) {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  const auto cover = [&](std::int64_t low, std::int64_t high) {
    from = std::min(from.value_or(low), low);
    to = std::max(to.value_or(high), high);
  };
  for (const ComparedSchedule& s : schedules) {
    if (!has_data(s)) continue;
    if (s.metrics.first_submit) cover(*s.metrics.first_submit, *s.metrics.last_finish);
    for (const std::int32_t ready : s.audit.unstarted_ready) cover(ready, ready);
  }
  TimeSpan span;
  span.from = from.value_or(0);
  span.to = std::max(to.value_or(span.from + 1), span.from + 1);
  return span;
}

// The utilization or the queue length of every schedule over the common
// span, overlaid.
std::string over_time(std::span<const ComparedSchedule> schedules, const TimeSpan& span,
                      const TraceTime& clock, bool utilization) {
  std::vector<std::optional<StepSeries>> series;
  double highest = utilization ? 1 : 0;
  for (const ComparedSchedule& s : schedules) {
    if (!has_data(s)) {
      series.emplace_back();
      continue;
    }
    series.push_back(utilization
                         ? utilization_over_time(s.audit.scheduled, s.audit.m.value_or(0),
                                                 span.from, span.to)
                         : queue_over_time(s.audit.scheduled, s.audit.unstarted_ready, span.from,
                                           span.to));
    for (const double v : series.back()->values) highest = std::max(highest, v);
  }
  const Plot plot = plot_of(static_cast<double>(span.from), static_cast<double>(span.to), 0,
                            highest);
  std::string out = plot_start(utilization ? "utilization" : "queue", plot,
                               time_axis_ticks(clock, plot.x_lo, plot.x_hi),
                               linear_ticks(0, plot.y_hi, 5, !utilization), clock.axis_name(),
                               utilization ? "busy processors / m" : "tasks waiting");
  const auto x = [&](std::int64_t t) { return coordinate(plot.x(static_cast<double>(t))); };
  const auto y = [&](double v) { return coordinate(plot.y(v)); };
  std::int64_t bucket = 0;
  for (std::size_t k = 0; k < series.size(); ++k) {
    if (!series[k] || series[k]->times.empty()) continue;
    bucket = std::max(bucket, series[k]->bucket);
    out += curve(k, step_path(*series[k], span.to, x, y), "step");
  }
  out += "</svg>\n";
  if (bucket > 0) {
    out += "<p class=\"series-label\">Curves that change more often than the plot shows are "
           "means over buckets of up to " + std::to_string(bucket) + " time units.</p>\n";
  }
  return out;
}

// Each schedule's waiting times (start - ready) or bounded slowdowns, sorted.
std::vector<double> sorted_quantity(const ComparedSchedule& s, bool slowdown) {
  std::vector<double> values;
  values.reserve(s.audit.scheduled.size());
  for (const ScheduledTask& task : s.audit.scheduled) {
    const TaskMeasures measures = task_measures(task, s.metrics.tau);
    values.push_back(slowdown ? measures.bounded_slowdown : static_cast<double>(measures.wait));
  }
  std::sort(values.begin(), values.end());
  return values;
}

// The distribution (CDF) of waiting time or of bounded slowdown per
// schedule, against a logarithmic axis: log10(1 + wait), log10(slowdown).
// Of n values, at most kDistributionPoints are drawn, evenly spaced in rank
// (the largest always among them), as the steps of the distribution.
std::string distribution(std::span<const ComparedSchedule> schedules, bool slowdown) {
  const double offset = slowdown ? 0 : 1;
  const auto position = [&](double v) { return std::log10(offset + std::max(v, 0.0)); };
  std::vector<std::vector<double>> sorted;
  double largest = slowdown ? 1 : 0;
  for (const ComparedSchedule& s : schedules) {
    sorted.push_back(has_data(s) ? sorted_quantity(s, slowdown) : std::vector<double>{});
    if (!sorted.back().empty()) largest = std::max(largest, sorted.back().back());
  }
  const Plot plot = plot_of(position(slowdown ? 1 : 0), position(largest), 0, 1);
  // Ticks at the powers of ten, and at 2 and 5 times them over less than
  // two decades.
  std::vector<AxisTick> x_ticks;
  if (!slowdown) x_ticks.push_back({0, "0", ""});
  const bool narrow = plot.x_hi - plot.x_lo < 2;
  for (double power = 1; position(power) <= plot.x_hi; power *= 10) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double v = factor * power;
      if (position(v) > plot.x_hi || (factor > 1 && !narrow)) break;
      x_ticks.push_back({position(v), tick_label(v), ""});
    }
  }
  std::string out = plot_start(slowdown ? "cdf slowdown" : "cdf wait", plot, x_ticks,
                               linear_ticks(0, 1, 4, false),
                               slowdown ? "bounded slowdown (log scale)"
                                        : "waiting time (log scale of 1 + wait)",
                               "fraction of tasks");
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::vector<double>& values = sorted[k];
    if (values.empty()) continue;
    const std::size_t n = values.size();
    const std::size_t points = std::min(n, kDistributionPoints);
    std::string d = "M" + coordinate(plot.x(position(values.front()))) + " " +
                    coordinate(plot.y(0));
    for (std::size_t p = 1; p <= points; ++p) {
      const std::size_t rank = (p * n + points - 1) / points;  // 1 to n
      d += 'H';
      d += coordinate(plot.x(position(values[rank - 1])));
      d += 'V';
      d += coordinate(plot.y(static_cast<double>(rank) / static_cast<double>(n)));
    }
    out += curve(k, d, "step");
  }
  return out + "</svg>\n";
}

// For each schedule after the first, each task that both ran: its ready
// time and its start here minus its start in the first. Over
// kDifferenceColumns columns of ready time, each column keeps its lowest and
// its highest difference: the outline of the cloud, in bounded size.
std::string start_differences(std::span<const ComparedSchedule> schedules,
                              const TraceTime& clock) {
  std::string out = "<section id=\"start-differences\"><h2>Start time against " +
                    xml_escape(schedules.empty() ? std::string() : schedules.front().label) +
                    "</h2>\n";
  if (schedules.size() < 2) return out + "<p>There is no other schedule.</p></section>\n";
  const ComparedSchedule& first = schedules.front();
  if (!has_data(first)) {
    return out + "<p>The first schedule has no data to compare with.</p></section>\n";
  }
  std::int32_t largest_id = 0;
  for (const ScheduledTask& t : first.audit.scheduled) largest_id = std::max(largest_id, t.id);
  std::vector<std::optional<std::int32_t>> first_start(static_cast<std::size_t>(largest_id) + 1);
  for (const ScheduledTask& t : first.audit.scheduled) {
    if (t.id >= 0) first_start[static_cast<std::size_t>(t.id)] = t.start;
  }

  struct Point {
    double ready;
    double difference;
  };
  std::vector<std::vector<Point>> points(schedules.size());
  std::optional<double> ready_lo;
  std::optional<double> ready_hi;
  double low = 0;
  double high = 0;
  for (std::size_t k = 1; k < schedules.size(); ++k) {
    if (!has_data(schedules[k])) continue;
    for (const ScheduledTask& t : schedules[k].audit.scheduled) {
      if (t.id < 0 || t.id > largest_id || !first_start[static_cast<std::size_t>(t.id)]) continue;
      const double difference =
          static_cast<double>(std::int64_t{t.start} - *first_start[static_cast<std::size_t>(t.id)]);
      points[k].push_back({static_cast<double>(t.ready), difference});
      ready_lo = std::min(ready_lo.value_or(t.ready), static_cast<double>(t.ready));
      ready_hi = std::max(ready_hi.value_or(t.ready), static_cast<double>(t.ready));
      low = std::min(low, difference);
      high = std::max(high, difference);
    }
  }
  if (!ready_lo) return out + "<p>No task ran in the first schedule and another.</p></section>\n";
  if (high == low) high = low + 1;
  const Plot plot = plot_of(*ready_lo, *ready_hi, low, high);
  out += plot_start("differences", plot, time_axis_ticks(clock, plot.x_lo, plot.x_hi),
                    linear_ticks(plot.y_lo, plot.y_hi, 6, true),
                    "ready " + clock.axis_name(),
                    "start - start in " + first.label);
  out += "<line class=\"zero\" x1=\"" + coordinate(Plot::kLeft) + "\" x2=\"" +
         coordinate(Plot::kRight) + "\" y1=\"" + coordinate(plot.y(0)) + "\" y2=\"" +
         coordinate(plot.y(0)) + "\"/>\n";
  for (std::size_t k = 1; k < schedules.size(); ++k) {
    if (points[k].empty()) continue;
    struct Column {
      double ready_low = 0;
      double low;
      double ready_high = 0;
      double high;
      bool used = false;
    };
    std::vector<Column> columns(kDifferenceColumns);
    for (const Point& p : points[k]) {
      const auto c = std::min<std::size_t>(
          kDifferenceColumns - 1,
          static_cast<std::size_t>((p.ready - plot.x_lo) / (plot.x_hi - plot.x_lo) *
                                   static_cast<double>(kDifferenceColumns)));
      Column& column = columns[c];
      if (!column.used || p.difference < column.low) {
        column.low = p.difference;
        column.ready_low = p.ready;
      }
      if (!column.used || p.difference > column.high) {
        column.high = p.difference;
        column.ready_high = p.ready;
      }
      column.used = true;
    }
    // Each point a dot: a move and a segment of no length, drawn with a
    // round cap.
    std::string d;
    for (const Column& column : columns) {
      if (!column.used) continue;
      d += "M" + coordinate(plot.x(column.ready_low)) + " " + coordinate(plot.y(column.low)) +
           "h0";
      if (column.high != column.low || column.ready_high != column.ready_low) {
        d += "M" + coordinate(plot.x(column.ready_high)) + " " +
             coordinate(plot.y(column.high)) + "h0";
      }
    }
    out += curve(k, d, "dots");
  }
  out += "</svg>\n<p class=\"series-label\">Each task run in both: its start minus its start "
         "in " + xml_escape(first.label) +
         ", against its ready time; of the tasks in each of " +
         std::to_string(kDifferenceColumns) +
         " columns of ready time, the earliest and the latest are drawn.</p>\n";
  return out + "</section>\n";
}

// The legend: a swatch and the label per schedule; a click hides or shows
// its curves (comparison.js).
std::string legend(std::span<const ComparedSchedule> schedules) {
  std::string out = "<ul class=\"legend\">";
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    out += "<li" + schedule_attribute(k) + (has_data(schedules[k]) ? "" : " class=\"no-data\"") +
           "><span class=\"swatch\" style=\"background:" + color(k) + "\"></span>" +
           xml_escape(schedules[k].label) + (has_data(schedules[k]) ? "" : " (no data)") +
           "</li>";
  }
  return out + "</ul>\n";
}

// The table: a row per schedule, its swatch, label and verdict, and the
// headline values, the best of each column in bold; then the message of
// every schedule that has one.
std::string table_section(std::span<const ComparedSchedule> schedules,
                          const ComparisonTable& table) {
  std::string out = "<section id=\"headline\"><h2>Headline metrics</h2>\n"
                    "<table id=\"comparison-table\">\n<tr><th>schedule</th><th>verdict</th>";
  for (const std::string& column : table.columns) out += "<th>" + xml_escape(column) + "</th>";
  out += "</tr>\n";
  for (std::size_t row = 0; row < table.labels.size(); ++row) {
    out += "<tr" + schedule_attribute(row) + "><td><span class=\"swatch\" style=\"background:" +
           color(row) + "\"></span>" + xml_escape(table.labels[row]) + "</td><td>" +
           (row < schedules.size() ? verdict_name(schedules[row].audit.verdict) : "") + "</td>";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const std::string cell =
          row < table.cells.size() && c < table.cells[row].size() ? table.cells[row][c] : "";
      const bool best = row < table.best.size() && c < table.best[row].size() && table.best[row][c];
      out += best ? "<td class=\"best\"><strong>" + xml_escape(cell) + "</strong></td>"
                  : "<td>" + xml_escape(cell) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n<p class=\"series-label\">The best value of each column is in bold.</p>\n";
  std::string messages;
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    const ComparedSchedule& s = schedules[k];
    if (!s.audit.message) continue;
    messages += "<li" + schedule_attribute(k) + " class=\"" + verdict_name(s.audit.verdict) +
                "\"><strong>" + xml_escape(s.label) + "</strong> (" + xml_escape(s.file) +
                "), " + verdict_name(s.audit.verdict) + ": " + xml_escape(*s.audit.message) +
                "</li>\n";
  }
  if (!messages.empty()) out += "<ul id=\"messages\">\n" + messages + "</ul>\n";
  return out + "</section>\n";
}

// One schedule's Gantt chart, drawn as the single schedule's page draws it
// (its frame and drawing units, its rectangles or heat map, the first
// violation's mark), without axes of its own: the line above it names the
// time span and the processors on view. Its data-t0, data-p0, data-sx and
// data-sy tell the script how drawing units map to times and processors.
std::string gantt(const ComparedSchedule& s, const ChartBuilder& chart, const TraceTime& clock,
                  std::size_t k) {
  std::string out = "<div class=\"gantt\"" + schedule_attribute(k) + (k == 0 ? "" : " hidden") +
                    ">\n";
  if (!has_data(s)) {
    return out + "<p class=\"no-data\">" + xml_escape(s.label) + " has no chart: " +
           xml_escape(s.audit.message.value_or("its audit ended in an error")) + "</p>\n</div>\n";
  }
  const ChartFrame frame = chart_frame(s.audit, chart);
  const ChartScale scale = page_scale(frame);
  out += "<p class=\"series-label\">" + xml_escape(s.label) + ": <span class=\"gantt-view\">time " +
         xml_escape(clock.span(frame.t0, frame.t1)) + ", processors " +
         std::to_string(frame.p0) + " to " + std::to_string(frame.p1) + "</span>";
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    out += "; more than " +
           std::to_string(chart.heat_map() ? chart.max_rectangles() : ChartBuilder::kMaxShapes) +
           " rectangles, so the busy fraction of " + processor_groups(heat_cells_group_size(*heat)) +
           " over buckets of time";
  }
  out += "; wheel: zoom in time, Shift+wheel: in processors, double click: the whole "
         "chart</p>\n<svg class=\"gantt-chart\" viewBox=\"0 0 " +
         coordinate(scale.x(frame.t1), scale.decimals) + " " +
         coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals) +
         "\" preserveAspectRatio=\"none\" data-t0=\"" + std::to_string(frame.t0) +
         "\" data-p0=\"" + std::to_string(frame.p0) + "\" data-sx=\"" +
         shortest_decimal(scale.sx) + "\" data-sy=\"" + shortest_decimal(scale.sy) + "\"";
  if (clock.calendar()) {
    out += " data-unix-start=\"" + std::to_string(*clock.unix_start()) + "\" data-zone=\"" +
           xml_escape(clock.zone().name()) + "\"";
  }
  out += ">\n";
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    append_heat_cells(out, *heat, scale);
  } else {
    append_task_rects(out, s.audit, chart, scale, true);
  }
  append_violation_mark(out, s.audit, chart, frame, scale, true);
  return out + "</svg>\n</div>\n";
}

}  // namespace

std::string comparison_page(std::span<const ComparedSchedule> schedules,
                            std::span<const ChartBuilder> charts, const ComparisonTable& table,
                            const std::string& title) {
  std::string style(kPageStyle);
  style += kComparisonStyle;
  std::string out = page_head(title, style);
  out += "<body class=\"comparison\">\n<header class=\"banner compared\"><h1>" +
         std::to_string(schedules.size()) + " schedules compared</h1><p>" + xml_escape(title) +
         "</p></header>\n<main>\n";
  out += table_section(schedules, table);
  out += legend(schedules);

  const TimeSpan span = common_span(schedules);
  // One trace: every chart has its clock.
  const TraceClock trace_clock = charts.empty() ? TraceClock{} : charts.front().clock();
  const TraceTime clock = TraceTime::of(trace_clock.unix_start, trace_clock.zone);
  out += "<section id=\"over-time\"><p class=\"series-label\" id=\"time-note\">" +
         xml_escape(clock.note()) + "</p>\n<h2>Utilization over time</h2>\n" +
         over_time(schedules, span, clock, true) + "<h2>Queue length over time</h2>\n" +
         over_time(schedules, span, clock, false) + "</section>\n";
  out += "<section id=\"distributions\"><h2>Waiting time</h2>\n" +
         distribution(schedules, false) + "<h2>Bounded slowdown (tau " +
         xml_escape(shortest_decimal(schedules.empty() ? 10 : schedules.front().metrics.tau)) +
         ")</h2>\n" + distribution(schedules, true) +
         "<p class=\"series-label\">The fraction of each schedule's tasks at or below a "
         "value; at most " + std::to_string(kDistributionPoints) +
         " steps per schedule.</p>\n</section>\n";
  out += start_differences(schedules, clock);

  out += "<section id=\"gantt-section\"><h2>Gantt chart</h2>\n<label>Schedule "
         "<select id=\"gantt-choice\">";
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    out += "<option value=\"" + std::to_string(k) + "\">" + xml_escape(schedules[k].label) +
           "</option>";
  }
  out += "</select></label>\n";
  for (std::size_t k = 0; k < schedules.size() && k < charts.size(); ++k) {
    out += gantt(schedules[k], charts[k], clock, k);
  }
  out += "</section>\n</main>\n<script>\n";
  out += kComparisonScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessivo
