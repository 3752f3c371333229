/*
 * Draws a chart as SVG text. chart_frame() fixes the times and processors in view, a ChartScale
 * maps them to coordinates, and the append functions add shapes to a string: tasks or heat cells
 * first, then the mark of the first violation over them. chart_svg() runs these steps for a
 * complete image with axes, while page_scale() gives a scale that keeps time units and rows as
 * they are, up to a power of ten. The same frame and scale must serve for the parts of one
 * drawing, or they would not line up.
 */
#include "pages/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "time/time_ticks.h"

namespace tessivo {

namespace {

// The first violation, when it can be drawn: a line whose numbers were read.
const LineViolation* drawable_violation(const Audit& audit) {
  // Only the first violation counts: when its numbers could not be read, later ones are not tried
  // and nothing is marked.
  if (audit.violations.empty()) return nullptr;
  const LineViolation& v = audit.violations.front();
  return v.kind() == Violation::Kind::kField ? nullptr : &v;
}

// The value is written as it stands, without escaping, so it must hold no quote, "&" or "<".
// Callers here pass formatted numbers and colors.
std::string attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + value + "\"";
}

// Times are half-open but processors inclusive, hence the p1 + 1 in the height: processors 2 to 4
// cover three rows.
std::string rect(const ChartScale& scale, std::int64_t t0, std::int64_t t1, std::int64_t p0,
                 std::int64_t p1) {
  // A rectangle of no width is not drawn at all, not even its outline: an
  // instant gets the least width written.
  const std::string width = t1 > t0 ? coordinate(scale.x(t1) - scale.x(t0), scale.decimals)
                                    : coordinate(std::pow(10.0, -scale.decimals), scale.decimals);
  return attribute("x", coordinate(scale.x(t0), scale.decimals)) +
         attribute("y", coordinate(scale.y(p0), scale.decimals)) + attribute("width", width) +
         attribute("height", coordinate(scale.y(p1 + 1) - scale.y(p0), scale.decimals));
}

}  // namespace

// Picks the smallest step of the form 1, 2, 5 or 10 times a power of ten that is not below span /
// count, and returns its multiples within the limits. From 0 to 37 with count 10 the rough step is
// 3.7, so the step is 5 and the ticks are 0, 5, up to 35. With `whole` the rough step is at least
// 1, which keeps the power, and so the ticks, whole.
std::vector<double> ticks(double low, double high, int count, bool whole) {
  std::vector<double> values;
  const double span = high - low;
  // Written as a negation so that a span that is not a number ends here too, before the logarithm.
  if (!(span > 0)) return {low};
  const double rough = whole ? std::max(span / count, 1.0) : span / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  for (double value = std::ceil(low / step) * step; value <= high; value += step) {
    values.push_back(value);
  }
  return values;
}

// The number of times the extent must be divided by ten to come down to 10,000,000 or less:
// 25,000,000 gives 1, and 10,000,000 itself gives 0.
int drawing_shift(std::int64_t extent) {
  int shift = 0;
  for (; extent > 10'000'000; extent /= 10) ++shift;
  return shift;
}

ChartScale page_scale(const ChartFrame& frame) {
  const int time_shift = drawing_shift(frame.t1 - frame.t0);
  const int processor_shift = drawing_shift(frame.rows());
  ChartScale scale;
  scale.t0 = frame.t0;
  scale.p0 = frame.p0;
  scale.sx = std::pow(10.0, -time_shift);
  scale.sy = std::pow(10.0, -processor_shift);
  // Two decimals beyond the larger shift, so that a hundredth of a unit can still be written after
  // scaling. A time span of 25,000,000 has shift 1: a time unit is drawn 0.1 wide, with 3
  // decimals.
  scale.decimals = 2 + std::max(time_shift, processor_shift);
  return scale;
}

// Holds each value until the next time, then jumps: times 0 and 5 with values 1 and 3 and end 9
// give "M0 1H5V3H9" when x and y print plain numbers. The series needs a value for each time.
std::string step_path(const StepSeries& series, std::int64_t end,
                      const std::function<std::string(std::int64_t)>& x,
                      const std::function<std::string(double)>& y) {
  if (series.times.empty()) return "";
  std::string path = "M";
  path += x(series.times.front());
  path += ' ';
  path += y(series.values.front());
  for (std::size_t k = 1; k < series.times.size(); ++k) {
    path += 'H';
    path += x(series.times[k]);
    path += 'V';
    path += y(series.values[k]);
  }
  path += 'H';
  path += x(end);
  return path;
}

std::string coordinate(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Zeros are cut only after a decimal point; without this test "100" written with no decimals
  // would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value rounds to "-0.00", which the trimming turns into "-0".
  if (s == "-0") s = "0";
  return s;
}


// Limits given by the chart's window win over those found from the content. The violation's times
// are included, so that a failed line missing from the rectangles still widens the frame.
ChartFrame chart_frame(const Audit& audit, const ChartBuilder& chart) {
  ChartFrame frame;
  frame.p0 = chart.first_processor();
  frame.p1 = chart.last_processor();
  std::optional<std::int64_t> low;
  std::optional<std::int64_t> high;
  auto cover = [&](std::int64_t t0, std::int64_t t1) {
    // Both limits start out empty; value_or() makes the first interval set them, so no starting
    // value such as 0 can stretch the frame.
    low = std::min(low.value_or(t0), t0);
    high = std::max(high.value_or(t1), t1);
  };
  for (const TaskRect& r : chart.rectangles()) cover(r.start, r.finish);
  if (const auto& heat = chart.heat_map()) {
    cover(heat->origin(), heat->origin() + heat->width() * heat->buckets_used());
  }
  if (const LineViolation* v = drawable_violation(audit)) {
    cover(std::min(v->start(), v->finish()), std::max(v->start(), v->finish()));
    if (v->ready()) cover(*v->ready(), *v->ready());
  }
  const ChartWindow& window = chart.window();
  frame.t0 = window.from.value_or(low.value_or(0));
  frame.t1 = window.to.value_or(high.value_or(frame.t0 + 1));
  // Keeps the span at least 1, since chart_svg() divides by it. A window from 100 over content
  // that ends at 60 becomes 100 to 101, and a chart with no content and no window becomes 0 to 1.
  if (frame.t1 <= frame.t0) frame.t1 = frame.t0 + 1;
  return frame;
}

// Writes nothing when the tasks are not drawn as shapes; append_violation_mark() then outlines the
// conflicting task itself. `scaling_strokes` asks for outlines that keep their width when the
// drawing is scaled.
void append_task_rects(std::string& out, const Audit& audit, const ChartBuilder& chart,
                       const ChartScale& scale, bool scaling_strokes) {
  if (!chart.drawn_as_shapes()) return;
  const LineViolation* violation = drawable_violation(audit);
  std::optional<std::int64_t> conflict;
  if (violation != nullptr) conflict = violation->conflict();
  for (const TaskRect& r : chart.rectangles()) {
    const ScheduledTask& task = audit.scheduled[r.task_index];
    const bool met = conflict && *conflict == task.id;
    out += "<rect class=\"task";
    out += met ? " conflict\"" : "\"";
    out += attribute("data-task", std::to_string(task.id));
    // A finish before the start is raised to the start, so rect() draws such a task as an instant
    // and never gets a negative width.
    out += rect(scale, r.start, std::max(r.finish, r.start), r.first, r.last);
    const std::string color = task_color(task.id);
    out += attribute("fill", color);
    // A task of time 0 has no width: its outline shows where it stands.
    if (met || r.start == r.finish) {
      out += attribute("stroke", met ? "#000" : color) + " stroke-width=\"2\"";
      if (scaling_strokes) out += " vector-effect=\"non-scaling-stroke\"";
    }
    out += "/>\n";
  }
}

// Adds one group holding the failed line's rectangles, the conflicting task's outline where
// needed, and the limit it broke. Ranges are cut to the frame's processors; times are not, so a
// caller with a narrower window must clip, as chart_svg() does.
void append_violation_mark(std::string& out, const Audit& audit, const ChartBuilder& chart,
                           const ChartFrame& frame, const ChartScale& scale,
                           bool scaling_strokes) {
  const LineViolation* v = drawable_violation(audit);
  if (v == nullptr) return;
  const auto at = [&](double value) { return coordinate(value, scale.decimals); };
  const std::string stroke =
      std::string(" stroke=\"#d00000\" stroke-width=\"2\"") +
      (scaling_strokes ? " vector-effect=\"non-scaling-stroke\"" : "");
  out += "<g class=\"violation\"";
  // Read without a test: a violation let through by drawable_violation() must have a task.
  out += attribute("data-task", std::to_string(*v->task()));
  out += attribute("data-processor", v->processor ? std::to_string(*v->processor) : "");
  out += attribute("data-line", std::to_string(v->line()));
  out += ">\n";
  const std::int64_t t0 = std::min(v->start(), v->finish());
  const std::int64_t t1 = std::max(v->start(), v->finish());
  const auto visible = [&](const ProcessorRange& range) {
    // A range outside the frame comes out with first > last, which the loops skip. In a frame of
    // processors 10 to 19, the range 5 to 12 becomes 10 to 12, while 0 to 4 becomes 10 to 4.
    return ProcessorRange{std::max(range.first, frame.p0), std::min(range.last, frame.p1)};
  };
  // Records whether any part of the line was visible; if not, and there is no limit to show
  // either, a vertical line at its start stands in for it.
  bool drawn = false;
  for (const ProcessorRange& range : v->ranges) {
    const ProcessorRange shown = visible(range);
    if (shown.first > shown.last) continue;
    out += "<rect" + rect(scale, t0, t1, shown.first, shown.last) +
           " fill=\"#ff0000\" fill-opacity=\"0.6\"" + stroke + "/>\n";
    drawn = true;
  }
  // Where the tasks are not drawn as shapes (a heat map, a canvas), the
  // conflicting one is outlined here, where it meets the line.
  if (!chart.drawn_as_shapes() && v->conflict()) {
    // Uses the times and ranges stored in the violation, so it does not depend on the task being
    // among the chart's rectangles.
    for (const ProcessorRange& range : v->conflict_ranges) {
      const ProcessorRange shown = visible(range);
      if (shown.first > shown.last) continue;
      out += "<rect class=\"conflict\"" + attribute("data-task", std::to_string(*v->conflict())) +
             rect(scale, v->conflict_start, v->conflict_finish, shown.first, shown.last) +
             " fill=\"none\" stroke=\"#000\" stroke-width=\"2\"" +
             (scaling_strokes ? " vector-effect=\"non-scaling-stroke\"" : "") + "/>\n";
    }
  }
  // The limit it met: the ready time, or the edge of processor 0 or m,
  // kept within the chart.
  auto vertical = [&](std::int64_t time) {
    out += "<line class=\"limit\"" + attribute("x1", at(scale.x(time))) +
           attribute("x2", at(scale.x(time))) + attribute("y1", at(scale.y(frame.p0))) +
           attribute("y2", at(scale.y(std::int64_t{frame.p1} + 1))) + stroke +
           " stroke-dasharray=\"6,3\"/>\n";
  };
  if (v->ready()) {
    vertical(*v->ready());
  } else if (v->bound()) {
    // Rows extend from p to p + 1, so the upper limit is the far edge of the last valid row: a
    // bound of 63 puts the line at 64. For a processor below zero it is the near edge of row 0. In
    // a frame of processors 16 to 31, the clamp then moves 64 to 32, the chart's own edge.
    const std::int64_t limit = v->kind() == Violation::Kind::kProcessorBelowZero
                                   ? std::int64_t{0}
                                   : std::int64_t{*v->bound()} + 1;
    const std::int64_t edge = std::clamp<std::int64_t>(limit, frame.p0, std::int64_t{frame.p1} + 1);
    // At least one time unit long, or the limit of a line that takes no time would be a point.
    out += "<line class=\"limit\"" + attribute("x1", at(scale.x(t0))) +
           attribute("x2", at(scale.x(std::max(t1, t0 + 1)))) + attribute("y1", at(scale.y(edge))) +
           attribute("y2", at(scale.y(edge))) + stroke + "/>\n";
  } else if (!drawn) {
    vertical(t0);  // nothing else to show where the line is
  }
  out += "</g>\n";
}

namespace {
// The heat map's groups merged into one row of cells: at most 100 rows.
std::int32_t merged_groups(const HeatMap& heat) { return std::max(1, (heat.groups() + 99) / 100); }
}  // namespace

// The number of processors behind one drawn row, for use with append_heat_cells(): 250 groups of 4
// are merged by 3, so a row stands for 12. The cap covers a map with fewer processors than that.
std::int64_t heat_cells_group_size(const HeatMap& heat) {
  return std::min<std::int64_t>(merged_groups(heat) * heat.group_size(),
                                std::int64_t{heat.last_processor()} - heat.first_processor() + 1);
}

void append_heat_cells(std::string& out, const HeatMap& heat, const ChartScale& scale) {
  // The heat map, coarser: at most 100 rows of groups and 300 columns.
  const std::int32_t fg = merged_groups(heat);
  // Rounded up, so that the limit holds: 1000 buckets are merged by 4 into 250 columns, where
  // rounding down to 3 would leave 334.
  const std::int32_t fb = std::max(1, (heat.buckets_used() + 299) / 300);
  for (std::int32_t g = 0; g < heat.groups(); g += fg) {
    for (std::int32_t b = 0; b < heat.buckets_used(); b += fb) {
      double sum = 0;
      int cells = 0;
      for (std::int32_t dg = g; dg < std::min(g + fg, heat.groups()); ++dg) {
        for (std::int32_t db = b; db < std::min(b + fb, heat.buckets_used()); ++db) {
          sum += heat.fraction(dg, db);
          ++cells;
        }
      }
      // The plain mean of the merged cells, a shorter last group counting as much as a full one.
      // `cells` is at least 1, as both inner loops start inside the map.
      const double fraction = sum / cells;
      // Nearly idle cells are left to the background, which keeps the text small.
      if (fraction < 0.005) continue;
      const std::int64_t t0 = heat.origin() + std::int64_t{b} * heat.width();
      // The end is taken from the last bucket really merged, so an incomplete last column is drawn
      // narrower instead of running past the map.
      const std::int64_t t1 = heat.origin() +
                              std::int64_t{std::min(b + fb, heat.buckets_used())} * heat.width();
      const std::int64_t p0 = heat.first_processor() + std::int64_t{g} * heat.group_size();
      // Inclusive, hence the - 1, and capped because the last group may be short: with processors
      // 0 to 9 in unmerged groups of 4, the third row covers 8 to 9, not 8 to 11.
      const std::int64_t p1 = std::min<std::int64_t>(
          heat.last_processor(),
          heat.first_processor() + std::int64_t{std::min(g + fg, heat.groups())} *
                                        heat.group_size() - 1);
      out += "<rect class=\"cell\"" + rect(scale, t0, t1, p0, p1) +
             " fill=\"#1f4e9a\" fill-opacity=\"" + coordinate(fraction) + "\"/>\n";
    }
  }
}

std::string processor_groups(std::int64_t group_size) {
  return group_size == 1 ? "single processors"
                         : "groups of " + std::to_string(group_size) + " processors";
}

// The plot is 1000 by 600 inside margins for the labels, in an image of 1100 by 696. Shapes are
// written in painting order, since SVG draws later elements over earlier ones. Texts from outside,
// such as the title and tick labels, go through xml_escape().
std::string chart_svg(const Audit& audit, const ChartBuilder& chart, const std::string& title) {
  const ChartFrame frame = chart_frame(audit, chart);
  constexpr double kLeft = 80;
  constexpr double kTop = 40;
  constexpr double kWidth = 1000;
  constexpr double kHeight = 600;
  constexpr double kBottom = 56;
  ChartScale scale;
  scale.x0 = kLeft;
  // Stretches the frame to fill the plot whatever its extent: 500 time units are drawn 2 wide
  // each, and 60 rows 10 high each.
  scale.sx = kWidth / static_cast<double>(frame.t1 - frame.t0);
  scale.y0 = kTop;
  scale.sy = kHeight / static_cast<double>(frame.rows());
  scale.t0 = frame.t0;
  scale.p0 = frame.p0;

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      coordinate(kLeft + kWidth + 20) + "\" height=\"" + coordinate(kTop + kHeight + kBottom) +
      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out += "<title>" + xml_escape(title) + "</title>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"" + coordinate(kLeft) + "\" y=\"24\" font-size=\"14\">" + xml_escape(title) +
         ": " + verdict_name(audit.verdict) + "</text>\n";
  out += "<rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kTop) + "\" width=\"" +
         coordinate(kWidth) + "\" height=\"" + coordinate(kHeight) +
         "\" fill=\"#f8f8f8\" stroke=\"#888888\"/>\n";

  // A window can be narrower than the tasks, whose rectangles keep their full times, so the plot's
  // contents are clipped. The axes come after this group is closed, because they lie outside the
  // clipped area.
  out += "<clipPath id=\"plot\"><rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kTop) +
         "\" width=\"" + coordinate(kWidth) + "\" height=\"" + coordinate(kHeight) +
         "\"/></clipPath>\n<g clip-path=\"url(#plot)\">\n";
  if (const HeatMap* heat = chart.shapes_heat_map()) {
    append_heat_cells(out, *heat, scale);
  } else {
    append_task_rects(out, audit, chart, scale, false);
  }
  // After the tasks or cells, so that the mark stays visible on top of them.
  append_violation_mark(out, audit, chart, frame, scale, false);
  out += "</g>\n";

  // The axes: time below, processors on the left.
  const double bottom = kTop + kHeight;
  // Times are whole numbers of the trace's unit, so are their ticks; they
  // read as dates or durations (time_ticks.h), a tick's context (the date
  // below times of day) on a second line.
  const TraceTime clock = TraceTime::of(chart.clock().unix_start, chart.clock().zone);
  for (const TimeTick& tick : time_ticks(clock, static_cast<double>(frame.t0),
                                         static_cast<double>(frame.t1), 8, true)) {
    const double x = scale.x0 + (tick.time - static_cast<double>(frame.t0)) * scale.sx;
    out += "<line x1=\"" + coordinate(x) + "\" x2=\"" + coordinate(x) + "\" y1=\"" +
           coordinate(bottom) + "\" y2=\"" + coordinate(bottom + 5) + "\" stroke=\"#444444\"/>\n";
    out += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(bottom + 18) +
           "\" text-anchor=\"middle\">" + xml_escape(tick.label) + "</text>\n";
    if (!tick.context.empty()) {
      out += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(bottom + 31) +
             "\" text-anchor=\"middle\" fill=\"#555555\">" + xml_escape(tick.context) + "</text>\n";
    }
  }
  for (const double p :
       ticks(static_cast<double>(frame.p0), static_cast<double>(frame.p1), 10, true)) {
    // Half a row further down, as a processor's label belongs to the middle of its row: with 60
    // rows from processor 0, processor 20 is at 40 + 200 + 5 = 245.
    const double y = scale.y0 + (p - static_cast<double>(frame.p0)) * scale.sy + scale.sy / 2;
    out += "<line x1=\"" + coordinate(kLeft - 5) + "\" x2=\"" + coordinate(kLeft) + "\" y1=\"" +
           coordinate(y) + "\" y2=\"" + coordinate(y) + "\" stroke=\"#444444\"/>\n";
    // SVG places text by its baseline, so the label is moved 4 down to look centered on its tick.
    out += "<text x=\"" + coordinate(kLeft - 8) + "\" y=\"" + coordinate(y + 4) +
           "\" text-anchor=\"end\">" + coordinate(p) + "</text>\n";
  }
  out += "<text x=\"" + coordinate(kLeft + kWidth / 2) + "\" y=\"" +
         coordinate(bottom + 49) + "\" text-anchor=\"middle\">" + xml_escape(clock.axis_name()) +
         "</text>\n";
  // The rotation is about the text's own anchor point, so the label turns in place; the two
  // positions must change together.
  out += "<text x=\"16\" y=\"" + coordinate(kTop + kHeight / 2) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 16 " +
         coordinate(kTop + kHeight / 2) + ")\">processor</text>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace tessivo
