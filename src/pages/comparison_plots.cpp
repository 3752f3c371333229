/*
 * Turns a set of audited schedules into SVG plots written straight into a Markup. Each plot
 * function works in the same order: reduce the schedules to numbers, find the data's extent, build
 * a Plot whose scale maps data to picture, write frame and ticks with plot_start, add a path per
 * schedule, and close the svg that plot_start left open. A schedule is known by its index in the
 * span, which picks its colour and its data-schedule attribute, so one without data keeps an empty
 * slot instead of being dropped. Times are integers in units of one shared precision, so
 * common_span comes first: over_time_plot takes its result, and start_differences its precision.
 */
#include "pages/comparison_plots.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_scale.h"
#include "chart/round_ticks.h"
#include "io/fixed_point.h"
#include "chart/time_series.h"
#include "io/text_format.h"
#include "pages/series_path.h"
#include "time/time_ticks.h"

namespace tessivo {

namespace {

constexpr std::string_view kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                         "#9467bd", "#17becf", "#8c564b", "#e377c2"};

// The start-time differences are drawn from this many columns of a lowest
// and a highest point each: a page of 300,000-task schedules stays small.
constexpr std::size_t kDifferenceColumns = 500;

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
  // Filled in by plot_of from the four bounds above; a Plot built in another way has no usable
  // mapping.
  ChartScale scale;
};

// A plot's box with the data's span widened where it is empty.
Plot plot_of(double x_lo, double x_hi, double y_lo, double y_hi) {
  // An empty span would make the scale, and the column index in start_differences, divide by zero.
  // If every task is ready at 40, the box becomes [40, 41]. The negated test also catches an upper
  // bound that is not a number.
  if (!(x_hi > x_lo)) x_hi = x_lo + 1;
  if (!(y_hi > y_lo)) y_hi = y_lo + 1;
  Plot plot{x_lo, x_hi, y_lo, y_hi, {}};
  plot.scale.x = {Plot::kLeft, x_lo, x_hi - x_lo, Plot::kRight - Plot::kLeft};
  // SVG's y grows downward, so the scale starts at the bottom edge and has a negative length: over
  // [0, 1], the value 0 lands at 215 and 1 at 10.
  plot.scale.y = {Plot::kBottom, y_lo, y_hi - y_lo, -(Plot::kBottom - Plot::kTop)};
  return plot;
}

void text_at(Markup& m, double x, double y, const char* anchor, std::string_view text) {
  m.open("text").attribute("x", x).attribute("y", y).attribute("text-anchor", anchor).end();
  m.text(text).close("text").line();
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
void plot_start(Markup& m, const std::string& classes, const Plot& plot,
                const std::vector<AxisTick>& x_ticks, const std::vector<AxisTick>& y_ticks,
                const std::string& x_name, const std::string& y_name) {
  m.open("svg").attribute("class", "plot " + classes);
  m.attribute("viewBox", "0 0 " + coordinate(Plot::kWidth) + " " + coordinate(Plot::kHeight));
  m.end().line();
  m.open("rect").attribute("class", "frame").attribute("x", Plot::kLeft);
  m.attribute("y", Plot::kTop).attribute("width", Plot::kRight - Plot::kLeft);
  m.attribute("height", Plot::kBottom - Plot::kTop).end_empty().line();
  const auto rule = [&](const char* kind, double x1, double x2, double y1, double y2) {
    m.open("line").attribute("class", kind).attribute("x1", x1).attribute("x2", x2);
    m.attribute("y1", y1).attribute("y2", y2).end_empty().line();
  };
  for (const auto& [at, label, context] : x_ticks) {
    const double x = plot.scale.x(at);
    // What hangs below the frame's edge at 215 has to fit into the height of 262: the tick ends at
    // 219, the label's baseline is at 231, the context's at 244, and the axis name's at 258.
    rule("tick", x, x, Plot::kBottom, Plot::kBottom + 4);
    text_at(m, x, Plot::kBottom + 16, "middle", label);
    if (!context.empty()) text_at(m, x, Plot::kBottom + 29, "middle", context);
  }
  // A y tick's context is not drawn; there is only room for the label left of the frame. The
  // label's baseline is set 4 below the grid line so that the digits stand about centred on it.
  for (const auto& [at, label, context] : y_ticks) {
    const double y = plot.scale.y(at);
    rule("grid", Plot::kLeft, Plot::kRight, y, y);
    text_at(m, Plot::kLeft - 6, y + 4, "end", label);
  }
  text_at(m, (Plot::kLeft + Plot::kRight) / 2, Plot::kHeight - 4, "middle", x_name);
  const double middle = (Plot::kTop + Plot::kBottom) / 2;
  m.open("text").attribute("x", 14).attribute("y", middle).attribute("text-anchor", "middle");
  // The turn is about the text's own anchor point (14, 112.5), so the name reads upward and stays
  // centred on the frame's height.
  m.attribute("transform", "rotate(-90 14 " + coordinate(middle) + ")").end();
  m.text(y_name).close("text").line();
}

// A tick's value as a label: the shortest form (1.5e+08 rather than
// 150000000) of the value without the error its sum of steps gathered.
std::string tick_label(double value) {
  // Six decimals are kept: 0.30000000000000004 becomes "0.3", and a leftover such as -1e-9 rounds
  // to -0, which adding 0.0 turns into plain 0.
  return shortest_decimal(std::round(value * 1e6) / 1e6 + 0.0);  // + 0.0: never "-0"
}

// Linear ticks over [low, high], labelled with their values.
std::vector<AxisTick> linear_ticks(double low, double high, int count, bool whole) {
  std::vector<AxisTick> out;
  for (const double t : round_ticks(low, high, count, whole)) {
    out.push_back({t, tick_label(t), ""});
  }
  return out;
}

// About `count` ticks of the trace's times over [low, high], in `units` a
// second: dates or durations (time_ticks.h), of whole seconds where the
// times are; of a time without a calendar, durations.
std::vector<AxisTick> time_axis_ticks(const TraceTime& clock, double low, double high,
                                      std::int64_t units, int count = 8) {
  // time_ticks works in seconds while the plot's axis is in units, so the bounds are divided on
  // the way in and each tick is multiplied on the way out. At 1000 units a second, a bound of
  // 90000 is passed as 90, and a tick at 60 comes back at 60000.
  std::vector<AxisTick> out;
  const auto unit = static_cast<double>(units);
  for (TimeTick& tick : time_ticks(clock, low / unit, high / unit, count, units == 1)) {
    out.push_back({tick.time * unit, std::move(tick.label), std::move(tick.context)});
  }
  return out;
}

// A schedule's curve: the path `d` in its colour.
void curve(Markup& m, std::size_t k, const std::string& d, const char* kind) {
  m.open("path").attribute("class", kind).attribute("data-schedule", k).attribute("d", d);
  m.attribute("stroke", schedule_color(k)).end_empty().line();
}

// Appends "Mx y" to path data: a move to (x, y).
void move_to(std::string& d, double x, double y) {
  d += 'M';
  d += coordinate(x);
  d += ' ';
  d += coordinate(y);
}

// A schedule's waiting times (start - ready) or bounded slowdowns, over the
// tasks its metrics are over, sorted.
std::vector<double> sorted_quantity(const ComparedSchedule& s, bool slowdown,
                                    const CommonTasks& common) {
  std::vector<double> values;
  values.reserve(s.audit.scheduled.size());
  for (const ScheduledTask& task : s.audit.scheduled) {
    if (!common.measures(task.id)) continue;
    const TaskMeasures measures = task_measures(task, s.metrics.tau);
    values.push_back(slowdown ? measures.bounded_slowdown
                              : to_seconds(measures.wait));
  }
  // distribution_plot relies on this order: it reads the largest value from the back and finds a
  // fraction of the tasks by rank.
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace

std::string schedule_color(std::size_t schedule) {
  return std::string(kPalette[schedule % std::size(kPalette)]);
}

bool has_data(const ComparedSchedule& schedule) {
  return schedule.audit.verdict != Verdict::kError;
}


namespace {

// Starts from whole seconds and takes the finer of the two at each schedule. Schedules without
// data are counted too.
TimePrecision drawn_precision(std::span<const ComparedSchedule> schedules) {
  TimePrecision precision = TimePrecision::kWholeSeconds;
  for (const ComparedSchedule& s : schedules) precision = finer(precision, time_precision(s.audit));
  return precision;
}

}  // namespace

TimeSpan common_span(std::span<const ComparedSchedule> schedules) {
  TimeSpan span;
  span.precision = drawn_precision(schedules);
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  // Widens the span to hold [low, high]. While an end is still unset, value_or supplies the new
  // value itself, so the first call sets both ends without a special case.
  const auto cover = [&](ExactTime low, ExactTime high) {
    from = std::min(from.value_or(written_units(low, span.precision)), written_units(low, span.precision));
    to = std::max(to.value_or(written_units(high, span.precision)), written_units(high, span.precision));
  };
  for (const ComparedSchedule& s : schedules) {
    if (!has_data(s)) continue;
    // The last finish is read without a check of its own, so the metrics must set it whenever they
    // set the first submit.
    if (s.metrics.first_submit) cover(*s.metrics.first_submit, *s.metrics.last_finish);
    // A task that never started has no finish, but its ready time still counts, as the queue's
    // curve includes it.
    for (const ExactTime ready : s.audit.unstarted_ready) cover(ready, ready);
  }
  span.from = from.value_or(0);
  // The span is at least one unit long, so that the axis has a length; with nothing to cover it is
  // [0, 1].
  span.to = std::max(to.value_or(span.from + 1), span.from + 1);
  return span;
}

void over_time_plot(Markup& m, std::span<const ComparedSchedule> schedules, const TimeSpan& span,
                    const TraceTime& clock, bool utilization) {
  std::vector<std::optional<StepSeries>> series;
  // The utilization axis reaches at least 1, so a full machine has the same meaning in height even
  // when all schedules are mostly idle. An all-zero queue leaves 0 here, and plot_of widens that
  // to 1.
  double highest = utilization ? 1 : 0;
  for (const ComparedSchedule& s : schedules) {
    if (!has_data(s)) {
      // The empty slot keeps series[k] matched to schedules[k], and so to its colour.
      series.emplace_back();
      continue;
    }
    series.push_back(utilization
                         ? utilization_over_time(s.audit.scheduled, s.audit.m.value_or(0), span.from,
                                                 span.to, span.precision)
                         : queue_over_time(s.audit.scheduled, s.audit.unstarted_ready, span.from, span.to,
                                           span.precision));
    for (const double v : series.back()->values) highest = std::max(highest, v);
  }
  const Plot plot = plot_of(static_cast<double>(span.from), static_cast<double>(span.to), 0,
                            highest);
  plot_start(m, utilization ? "utilization" : "queue", plot,
             time_axis_ticks(clock, plot.x_lo, plot.x_hi, units_per_second(span.precision)),
             linear_ticks(0, plot.y_hi, 5, !utilization), clock.axis_name(),
             utilization ? "busy processors / m" : "tasks waiting");
  // The widest bucket among the drawn curves. Curves may be averaged over different buckets, hence
  // "up to" in the note; if it stays 0, no curve was averaged and no note is written.
  std::int64_t bucket = 0;
  for (std::size_t k = 0; k < series.size(); ++k) {
    if (!series[k] || series[k]->times.empty()) continue;
    bucket = std::max(bucket, series[k]->bucket);
    curve(m, k, step_path(*series[k], span.to, plot.scale), "step");
  }
  m.close("svg").line();
  if (bucket > 0) {
    m.open("p").attribute("class", "series-label").end();
    m.raw("Curves that change more often than the plot shows are means over buckets of up to ");
    m.text(fixed_point_text(bucket, units_per_second(span.precision))).raw(" time units.").close("p").line();
  }
}

void distribution_plot(Markup& m, std::span<const ComparedSchedule> schedules, bool slowdown,
                       const CommonTasks& common) {
  const double offset = slowdown ? 0 : 1;
  // Places a value on the log axis. Waits are shifted by 1 so that a wait of 0 has a place: 0 goes
  // to 0 and 99 to 2. Slowdowns are not shifted, so 1 goes to 0 and 100 to 2.
  const auto position = [&](double v) { return std::log10(offset + std::max(v, 0.0)); };
  std::vector<std::vector<double>> sorted;
  // Starts at the value of the axis's left end, so that without any data the box is empty and
  // plot_of gives it one decade.
  double largest = slowdown ? 1 : 0;
  for (const ComparedSchedule& s : schedules) {
    sorted.push_back(has_data(s) ? sorted_quantity(s, slowdown, common) : std::vector<double>{});
    if (!sorted.back().empty()) largest = std::max(largest, sorted.back().back());
  }
  const Plot plot = plot_of(position(slowdown ? 1 : 0), position(largest), 0, 1);
  // Ticks at the powers of ten, and at 2 and 5 times them over less than
  // two decades.
  std::vector<AxisTick> x_ticks;
  if (!slowdown) x_ticks.push_back({0, "0", ""});
  const bool narrow = plot.x_hi - plot.x_lo < 2;
  // With a largest wait of 59 the axis ends at log10(60), about 1.78, which is narrow: the ticks
  // are 0, 1, 2, 5, 10, 20 and 50, and the loop stops at 100. The break below leaves only the
  // factors; whether the next power fits is decided here.
  for (double power = 1; position(power) <= plot.x_hi; power *= 10) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double v = factor * power;
      if (position(v) > plot.x_hi || (factor > 1 && !narrow)) break;
      x_ticks.push_back({position(v), tick_label(v), ""});
    }
  }
  plot_start(m, slowdown ? "cdf slowdown" : "cdf wait", plot, x_ticks,
             linear_ticks(0, 1, 4, false),
             slowdown ? "bounded slowdown (log scale)" : "waiting time (log scale of 1 + wait)",
             "fraction of tasks");
  const ChartScale& scale = plot.scale;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::vector<double>& values = sorted[k];
    if (values.empty()) continue;
    const std::size_t n = values.size();
    const std::size_t points = std::min(n, kDistributionPoints);
    std::string d;
    // The curve starts on the bottom edge at the smallest value, so its first step rises from 0.
    move_to(d, scale.x(position(values.front())), scale.y(0));
    for (std::size_t p = 1; p <= points; ++p) {
      // p * n / points rounded up. For n = 1000 and 256 points, p = 1 gives rank 4 and p = 256
      // gives rank 1000, so the curve always ends at fraction 1. With 256 values or fewer, points
      // equals n and the rank is p itself.
      const std::size_t rank = (p * n + points - 1) / points;  // 1 to n
      // Across to the value first, then up to the fraction of tasks at or below it. Equal values
      // share an x, so their steps join into one taller rise.
      d += 'H';
      d += coordinate(scale.x(position(values[rank - 1])));
      d += 'V';
      d += coordinate(scale.y(static_cast<double>(rank) / static_cast<double>(n)));
    }
    curve(m, k, d, "step");
  }
  m.close("svg").line();
}

void start_differences(Markup& m, std::span<const ComparedSchedule> schedules, const TraceTime& clock,
                       TimePrecision precision) {
  m.open("section").attribute("id", "start-differences").end().open("h2").end();
  m.raw("Start time against ").text(schedules.empty() ? "" : schedules.front().label);
  m.close("h2").line();
  // Each early return goes through this, since the section is already open and has to be closed
  // with its message.
  const auto end_with = [&](const char* words) {
    m.element("p", words).close("section").line();
  };
  if (schedules.size() < 2) return end_with("There is no other schedule.");
  const ComparedSchedule& first = schedules.front();
  if (!has_data(first)) return end_with("The first schedule has no data to compare with.");
  std::int32_t largest_id = 0;
  for (const ScheduledTask& t : first.audit.scheduled) largest_id = std::max(largest_id, t.id);
  // Times in the units the plots draw.
  const auto units = [&](ExactTime t) { return written_units(t, precision); };
  // Start times in the first schedule, indexed by task id; an empty entry is a task it did not
  // run. largest_id begins at 0, so there is at least one entry even when no task ran.
  std::vector<std::optional<std::int64_t>> first_start(static_cast<std::size_t>(largest_id) + 1);
  for (const ScheduledTask& t : first.audit.scheduled) {
    if (t.id >= 0) first_start[static_cast<std::size_t>(t.id)] = units(t.start);
  }

  struct Point {
    double ready;
    double difference;
  };
  std::vector<std::vector<Point>> points(schedules.size());
  std::optional<double> ready_lo;
  std::optional<double> ready_hi;
  // Both begin at 0 so that the line of no difference is always inside the box: differences of 120
  // to 300 give an axis from 0 to 300.
  double low = 0;
  double high = 0;
  for (std::size_t k = 1; k < schedules.size(); ++k) {
    if (!has_data(schedules[k])) continue;
    for (const ScheduledTask& t : schedules[k].audit.scheduled) {
      // The range tests must come before the lookup: another schedule may hold ids beyond the
      // first one's table.
      if (t.id < 0 || t.id > largest_id || !first_start[static_cast<std::size_t>(t.id)]) continue;
      const auto difference = static_cast<double>(units(t.start) - *first_start[static_cast<std::size_t>(t.id)]);
      const auto ready = static_cast<double>(units(t.ready));
      points[k].push_back({ready, difference});
      ready_lo = std::min(ready_lo.value_or(ready), ready);
      ready_hi = std::max(ready_hi.value_or(ready), ready);
      low = std::min(low, difference);
      high = std::max(high, difference);
    }
  }
  if (!ready_lo) return end_with("No task ran in the first schedule and another.");
  if (high == low) high = low + 1;
  const Plot plot = plot_of(*ready_lo, *ready_hi, low, high);
  const ChartScale& scale = plot.scale;
  // The y axis gets a default TraceTime, which has no calendar, because a difference is a duration
  // even where the ready times are dates.
  plot_start(m, "differences", plot, time_axis_ticks(clock, plot.x_lo, plot.x_hi, units_per_second(precision)),
             time_axis_ticks(TraceTime(), plot.y_lo, plot.y_hi, units_per_second(precision), 6),
             "ready " + clock.axis_name(),
             "start - start in " + first.label);
  // Dots above this line are tasks that started later than in the first schedule, dots below it
  // earlier.
  m.open("line").attribute("class", "zero").attribute("x1", Plot::kLeft);
  m.attribute("x2", Plot::kRight).attribute("y1", scale.y(0)).attribute("y2", scale.y(0));
  m.end_empty().line();
  for (std::size_t k = 1; k < schedules.size(); ++k) {
    if (points[k].empty()) continue;
    // The lowest and highest difference in one slice of ready time, each with the ready time of
    // its own task, so that a dot stands where a task is and not at the slice's middle. The values
    // count only once used is set, which is why the updates test it first.
    struct Column {
      double ready_low = 0;
      double low;
      double ready_high = 0;
      double high;
      bool used = false;
    };
    std::vector<Column> columns(kDifferenceColumns);
    for (const Point& p : points[k]) {
      // Over ready times [0, 1000], a task ready at 500 falls into column 250. The last ready
      // time, 1000, would give 500, one past the end, and is held to 499.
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
      move_to(d, scale.x(column.ready_low), scale.y(column.low));
      d += "h0";
      // When one point is both extremes, as in a column with a single task, it is drawn once. A
      // schedule's path thus has at most two dots a column, 1000 in all.
      if (column.high != column.low || column.ready_high != column.ready_low) {
        move_to(d, scale.x(column.ready_high), scale.y(column.high));
        d += "h0";
      }
    }
    curve(m, k, d, "dots");
  }
  m.close("svg").line();
  m.open("p").attribute("class", "series-label").end();
  m.raw("Each task run in both: its start minus its start in ").text(first.label);
  m.raw(", against its ready time; of the tasks in each of ").number(kDifferenceColumns);
  m.raw(" columns of ready time, the earliest and the latest are drawn.").close("p").line();
  m.close("section").line();
}

}  // namespace tessivo
