#include "pages/html_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <cstdint>
#include <span>

#include "pages/chart_drawing.h"
#include "pages/task_encoding.h"
#include "chart/time_series.h"
#include "time/time_ticks.h"
#include "io/text_format.h"
#include "text_output/summary.h"
// kPageStyle and kPageScript: page.css and page.js, embedded by the build.
#include "page_assets.h"

namespace tessivo {

namespace {

// 10^-shift, a scale factor of page_scale's, as JSON.
std::string json_factor(int shift) { return shift == 0 ? "1" : "1e-" + std::to_string(shift); }

// Base64, for the heat map's cells.
std::string base64(const std::string& bytes) {
  constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    const std::uint32_t a = static_cast<unsigned char>(bytes[k]);
    const std::uint32_t b = k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) : 0;
    const std::uint32_t c = k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0;
    const std::uint32_t triple = a << 16 | b << 8 | c;
    out += kDigits[triple >> 18 & 63];
    out += kDigits[triple >> 12 & 63];
    out += k + 1 < bytes.size() ? kDigits[triple >> 6 & 63] : '=';
    out += k + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

// The summary's rows as a table; a whole number of five digits or more has
// its digits grouped by three (grouped_digits).
std::string table(const Rows& rows, bool header) {
  std::string out = "<table>\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "<tr>";
    const char* cell = header && r == 0 ? "th" : "td";
    for (const std::string& value : rows[r]) {
      out += std::string("<") + cell + ">" + xml_escape(grouped_digits(value)) + "</" + cell + ">";
    }
    out += "</tr>\n";
  }
  return out + "</table>\n";
}

// A step series as a small chart: a path in a 1000 x 160 box, stretched to
// the page's width.
std::string series_chart(const char* id, const StepSeries& series, std::int64_t t0,
                         std::int64_t t1, const TraceTime& clock, const std::string& what) {
  if (series.times.empty()) {
    return std::string("<p class=\"series-label\">") + what + ": nothing to draw.</p>\n";
  }
  double highest = 0;
  for (const double v : series.values) highest = std::max(highest, v);
  const double top = highest > 0 ? highest : 1;
  const double span = static_cast<double>(std::max<std::int64_t>(t1 - t0, 1));
  auto x = [&](std::int64_t t) { return coordinate(static_cast<double>(t - t0) / span * 1000); };
  auto y = [&](double v) { return coordinate(160 - v / top * 150); };
  const std::string path = step_path(series, t1, x, y);
  std::string out = "<p class=\"series-label\">" + what + ": at most " +
                    xml_escape(readable_number(highest)) + ", " +
                    xml_escape(clock.span(t0, t1));
  if (series.bucket > 0) {
    out += "; means over buckets of " + xml_escape(TraceTime().instant(series.bucket));
  }
  // The axes' titles: the value up the left, time below.
  out += "</p>\n<div class=\"series-box\"><div class=\"axis-title y-title\">" + what +
         "</div><svg class=\"series\" id=\"" + std::string(id) +
         "\" viewBox=\"0 0 1000 160\" preserveAspectRatio=\"none\">"
         "<path d=\"" + path + "\" fill=\"none\" stroke=\"#1f4e9a\" stroke-width=\"1.5\" "
         "vector-effect=\"non-scaling-stroke\"/></svg><div></div>"
         "<div class=\"axis-title\">time</div></div>\n";
  return out;
}

// The most bytes of tasks a page carries (base64 makes them a third more):
// every trace's page stays under 30 MB. The FCFS schedules of real traces
// take 5 to 11 bytes a task, so a million rectangles fit.
constexpr std::size_t kMaxEncodedBytes = 20'000'000;

// The first violation, when the chart draws it: a line whose numbers were read.
const LineViolation* first_drawn_violation(const Audit& audit) {
  if (audit.violations.empty()) return nullptr;
  const LineViolation& v = audit.violations.front();
  return v.kind() == Violation::Kind::kField ? nullptr : &v;
}

// The view the page opens on when a line failed: {x, y, w, h} in the
// script's units (time from t0, rows from p0), from the start of the task
// the line met (or the ready time it started before) to the line's finish,
// over the line's processors, with a margin; within the chart. None when
// no line failed, or it lies outside the window given.
std::optional<std::array<std::int64_t, 4>> violation_focus(const Audit& audit,
                                                           const ChartFrame& frame) {
  const LineViolation* v = first_drawn_violation(audit);
  if (v == nullptr) return std::nullopt;
  std::int64_t from = std::min(v->start(), v->finish());
  std::int64_t to = std::max(v->start(), v->finish());
  if (v->conflict() && !v->conflict_ranges.empty()) {
    from = std::min<std::int64_t>(from, v->conflict_start);
  }
  if (v->ready()) {
    // The ready time's line is in view, whether the line started before it
    // or ended before it.
    from = std::min<std::int64_t>(from, *v->ready());
    to = std::max<std::int64_t>(to, *v->ready());
  }
  std::int64_t low = frame.p0;
  std::int64_t high = frame.p1;
  if (v->lowest && v->highest) {
    low = *v->lowest;
    high = *v->highest;
  } else if (v->bound()) {
    // No processor of the line exists: the edge it crossed.
    low = high = v->kind() == Violation::Kind::kProcessorBelowZero ? 0 : *v->bound();
  }
  // The line's processors outside the window given: nothing of it to show.
  if (high < frame.p0 || low > frame.p1) return std::nullopt;
  low = std::clamp<std::int64_t>(low, frame.p0, frame.p1);
  high = std::clamp<std::int64_t>(high, low, frame.p1);
  const std::int64_t time_margin = std::max<std::int64_t>((to - from) / 4, 5);
  const std::int64_t row_margin = std::max<std::int64_t>((high - low + 1) / 2, 2);
  const std::int64_t x0 = std::max<std::int64_t>(from - time_margin - frame.t0, 0);
  const std::int64_t x1 = std::min<std::int64_t>(to + time_margin - frame.t0, frame.t1 - frame.t0);
  const std::int64_t y0 = std::max<std::int64_t>(low - row_margin - frame.p0, 0);
  const std::int64_t y1 = std::min<std::int64_t>(high + 1 + row_margin - frame.p0, frame.rows());
  if (x1 <= x0) return std::nullopt;  // the line lies outside the window given
  return std::array<std::int64_t, 4>{x0, y0, std::max<std::int64_t>(x1 - x0, 1),
                                     std::max<std::int64_t>(y1 - y0, 1)};
}

// The legend of the Gantt chart: a line for each kind of mark it holds.
std::string legend(const Audit& audit, const HeatMap* heat) {
  const auto entry = [](const std::string& swatch, const std::string& text) {
    return "<li><svg class=\"mark\" viewBox=\"0 0 28 14\">" + swatch + "</svg>" + text +
           "</li>\n";
  };
  std::string out = "<ul class=\"chart-legend\" id=\"legend\">\n";
  if (heat != nullptr) {
    out += entry("<rect x=\"1\" y=\"1\" width=\"13\" height=\"12\" fill=\"#1f4e9a\"/>"
                 "<rect x=\"14\" y=\"1\" width=\"13\" height=\"12\" fill=\"#1f4e9a\" "
                 "fill-opacity=\"0.3\"/>",
                 "busy fraction of " + processor_groups(heat->group_size()) +
                     " over a bucket of time: the darker, the busier");
  } else {
    out += entry("<rect x=\"1\" y=\"1\" width=\"8\" height=\"12\" fill=\"" + task_color(1) +
                     "\"/><rect x=\"10\" y=\"1\" width=\"8\" height=\"12\" fill=\"" +
                     task_color(2) + "\"/><rect x=\"19\" y=\"1\" width=\"8\" height=\"12\" "
                     "fill=\"" + task_color(3) + "\"/>",
                 "a task from its start to its finish on a run of its processors, one colour "
                 "per task (its id inside when it fits); hovering one outlines all of its "
                 "rectangles");
  }
  const LineViolation* v = first_drawn_violation(audit);
  if (v == nullptr) return out + "</ul>\n";
  out += entry("<rect x=\"2\" y=\"2\" width=\"24\" height=\"10\" fill=\"#ff0000\" "
               "fill-opacity=\"0.6\" stroke=\"#d00000\" stroke-width=\"2\"/>",
               "the first violation: the time its line asked for, on the line's processors, "
               "outlined in red");
  if (v->conflict()) {
    out += entry("<rect x=\"2\" y=\"2\" width=\"24\" height=\"10\" fill=\"none\" "
                 "stroke=\"#000\" stroke-width=\"2\"/>",
                 "black outline: task " + std::to_string(*v->conflict()) +
                     ", which the line overlaps");
  }
  if (v->ready()) {
    out += entry("<line x1=\"14\" x2=\"14\" y1=\"0\" y2=\"14\" stroke=\"#d00000\" "
                 "stroke-width=\"2\" stroke-dasharray=\"4,2\"/>",
                 "dashed red line: the ready time of task " + std::to_string(*v->task()) +
                     ", which the line starts before");
  } else if (v->bound()) {
    out += entry("<line x1=\"0\" x2=\"28\" y1=\"7\" y2=\"7\" stroke=\"#d00000\" "
                 "stroke-width=\"2\"/>",
                 "red line: the edge of the machine (processor 0 or m) that the line's "
                 "processors cross");
  } else if (v->ranges.empty()) {
    out += entry("<line x1=\"14\" x2=\"14\" y1=\"0\" y2=\"14\" stroke=\"#d00000\" "
                 "stroke-width=\"2\" stroke-dasharray=\"4,2\"/>",
                 "dashed red line: the start of the line, which names no processor on the "
                 "chart");
  }
  return out + "</ul>\n";
}

// The numbers of the chart for the script, as JSON; "<" is written escaped,
// so that no text closes the script block.
// `heat` is the heat map drawn, if any; else `encoded` the tasks.
std::string chart_json(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame,
                       const HeatMap* heat, const EncodedTasks& encoded, const TraceTime& clock) {
  std::string json = "{\"t0\": " + std::to_string(frame.t0) +
                     ", \"span\": " + std::to_string(frame.t1 - frame.t0) +
                     ", \"p0\": " + std::to_string(frame.p0) +
                     ", \"rows\": " + std::to_string(frame.rows()) +
                     ", \"sx\": " + json_factor(drawing_shift(frame.t1 - frame.t0)) +
                     ", \"sy\": " + json_factor(drawing_shift(frame.rows()));
  if (clock.calendar()) {
    json += ", \"unixStart\": " + std::to_string(*clock.unix_start()) +
            ", \"zone\": " + json_string(clock.zone().name());
  }
  if (heat != nullptr) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(heat->groups()) * heat->buckets_used());
    for (std::int32_t g = 0; g < heat->groups(); ++g) {
      for (std::int32_t b = 0; b < heat->buckets_used(); ++b) {
        bytes += static_cast<char>(static_cast<unsigned char>(heat->fraction(g, b) * 255 + 0.5));
      }
    }
    json += ", \"heat\": {\"x0\": " + std::to_string(heat->origin() - frame.t0) +
            ", \"width\": " + std::to_string(heat->width()) +
            ", \"groups\": " + std::to_string(heat->groups()) +
            ", \"buckets\": " + std::to_string(heat->buckets_used()) +
            ", \"groupSize\": " + std::to_string(heat->group_size()) +
            ", \"cells\": \"" + base64(bytes) + "\"}";
  } else {
    // Each task drawn, compactly (task_encoding.h).
    json += std::string(", \"canvas\": ") + (chart.drawn_as_shapes() ? "false" : "true") +
            ", \"tasks\": {\"count\": " + std::to_string(encoded.tasks) +
            ", \"rectangles\": " + std::to_string(encoded.rectangles) +
            ", \"bytes\": \"" + base64(encoded.bytes) + "\"}";
    if (const LineViolation* v = first_drawn_violation(audit); v && v->conflict()) {
      json += ", \"conflict\": " + std::to_string(*v->conflict());
    }
  }
  if (const auto focus = violation_focus(audit, frame)) {
    json += ", \"focus\": [" + std::to_string((*focus)[0]) + ", " + std::to_string((*focus)[1]) +
            ", " + std::to_string((*focus)[2]) + ", " + std::to_string((*focus)[3]) + "]";
  }
  json += "}";
  std::string escaped;
  for (const char c : json) {
    if (c == '<') {
      escaped += "\\u003c";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The page lists this many violations at the most, so that a schedule that
// fails on every line still makes a page a browser opens.
constexpr std::size_t kListedViolations = 10000;

std::string violation_list(const Audit& audit, const ChartFrame& frame) {
  std::string out = "<section><h2>Violations (" + std::to_string(audit.violations.size()) +
                    ")</h2>\n<p class=\"series-label\">Click one to see it on the chart.</p>\n"
                    "<ol id=\"violation-list\">\n";
  const std::size_t listed = std::min(audit.violations.size(), kListedViolations);
  for (const LineViolation& v : std::span(audit.violations).first(listed)) {
    out += "<li data-line=\"" + std::to_string(v.line()) + "\"";
    if (v.kind() != Violation::Kind::kField) {
      const std::int64_t x0 = std::int64_t{std::min(v.start(), v.finish())} - frame.t0;
      const std::int64_t x1 = std::int64_t{std::max(v.start(), v.finish())} - frame.t0;
      const std::int64_t y0 = v.lowest ? std::int64_t{*v.lowest} - frame.p0 : 0;
      const std::int64_t y1 = v.highest ? std::int64_t{*v.highest} - frame.p0 + 1 : frame.rows();
      out += " data-task=\"" + std::to_string(*v.task()) + "\" data-x0=\"" + std::to_string(x0) +
             "\" data-x1=\"" + std::to_string(x1) + "\" data-y0=\"" + std::to_string(y0) +
             "\" data-y1=\"" + std::to_string(y1) + "\"";
    }
    out += ">line " + std::to_string(v.line()) + ": " + xml_escape(v.message) + "</li>\n";
  }
  out += "</ol>\n";
  if (listed < audit.violations.size()) {
    out += "<p class=\"note\">The first " + std::to_string(listed) + " are listed; " +
           "<code>--json</code> writes all of them.</p>\n";
  }
  return out + "</section>\n";
}

}  // namespace

std::string page_head(const std::string& title, std::string_view style) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
      "<title>tessivo-report: " + xml_escape(title) + "</title>\n<style>\n";
  out += style;
  out += "</style>\n</head>\n";
  return out;
}

std::string html_page(const Audit& audit, const Metrics& metrics, const ChartBuilder& chart,
                      const std::string& title) {
  const ChartFrame frame = chart_frame(audit, chart);
  const ChartScale scale = page_scale(frame);
  const TraceTime clock = TraceTime::of(chart.clock().unix_start, chart.clock().zone);
  const char* verdict = verdict_name(audit.verdict);
  std::string out = page_head(title, kPageStyle);
  out += "<body data-verdict=\"" + std::string(verdict) + "\">\n";
  out += "<header class=\"banner " + std::string(verdict) + "\"><h1>" + verdict + "</h1>";
  if (audit.message) out += "<p id=\"message\">" + xml_escape(*audit.message) + "</p>";
  out += "<p>" + xml_escape(title) + "</p></header>\n<main>\n";

  out += "<section><h2>Metrics</h2>\n" + table(value_rows(audit, metrics), false) +
         table(distribution_rows(metrics), true) + "</section>\n";

  out += "<section><h2>Gantt chart</h2>\n";
  // The tasks as bytes for the script, unless they would make the page too
  // large: then the heat map of the rectangles.
  EncodedTasks encoded;
  if (!chart.heat_map()) encoded = encode_tasks(audit, chart, frame.p0);
  const bool too_large = encoded.bytes.size() > kMaxEncodedBytes;
  if (too_large) encoded = EncodedTasks{};
  const HeatMap* heat = chart.heat_map() ? &*chart.heat_map()
                                         : too_large ? chart.shapes_heat_map() : nullptr;
  if (heat != nullptr) {
    out += "<p class=\"note\">The chart would hold " + std::to_string(chart.rectangles_seen()) +
           " rectangles, " +
           (too_large ? "too many to carry in the page"
                      : "more than " + std::to_string(chart.max_rectangles())) +
           ", so it shows the busy fraction of " + processor_groups(heat->group_size()) +
           " over buckets of time instead. For a full chart of a part of the "
           "schedule, name a window: <code>--from T --to T</code> for a time span, "
           "<code>--processors A-B</code> for a range of processors.</p>\n";
  }
  out += "<p class=\"series-label\" id=\"time-note\">" + xml_escape(clock.note()) + "</p>\n";
  out += "<div class=\"controls\">Wheel: zoom in time (Shift+wheel: processors). Drag: zoom to "
         "a box. Shift+drag, or the arrow keys once the chart was clicked: pan. <button id=\"reset\">Reset</button> "
         "<span id=\"view\"></span>";
  if (violation_focus(audit, frame)) {
    out += " <span id=\"focus-note\">Showing the first violation; Reset shows the whole "
           "schedule.</span>";
  }
  out += "</div>\n"
         "<div id=\"chart-box\"><div class=\"axis-title y-title\">processor</div>"
         "<svg id=\"y-axis\"></svg><div id=\"plot\" tabindex=\"0\">"
         "<canvas id=\"heat\"></canvas><canvas id=\"tasks\"></canvas>\n<svg id=\"gantt\" viewBox=\"0 0 " +
         coordinate(scale.x(frame.t1), scale.decimals) + " " +
         coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals) +
         "\" preserveAspectRatio=\"none\">\n";
  append_task_rects(out, audit, chart, scale, true);
  append_violation_mark(out, audit, chart, frame, scale, true);
  out += "</svg><canvas id=\"overlay\"></canvas><div id=\"band\"></div><div id=\"tooltip\"></div></div>"
         "<div></div><div></div><svg id=\"x-axis\"></svg><div></div><div></div>"
         "<div class=\"axis-title\">time</div></div>\n" +
         legend(audit, heat) + "</section>\n";

  if (!audit.violations.empty()) out += violation_list(audit, frame);
  if (!audit.missing_tasks.empty()) {
    out += "<section id=\"missing\"><h2>Missing tasks (" +
           std::to_string(audit.missing_tasks.size()) + ")</h2>\n<p>";
    // As many ids as violations are listed at the most, so that a schedule
    // missing most of a large trace still makes a page of bounded size.
    const std::size_t listed = std::min(audit.missing_tasks.size(), kListedViolations);
    for (std::size_t k = 0; k < listed; ++k) {
      out += (k > 0 ? ", " : "") + std::to_string(audit.missing_tasks[k]);
    }
    out += "</p>\n";
    if (listed < audit.missing_tasks.size()) {
      out += "<p class=\"note\">The first " + std::to_string(listed) + " are listed; " +
             "<code>--json</code> writes all of them.</p>\n";
    }
    out += "</section>\n";
  }

  out += "<section><h2>Utilization over time</h2>\n" +
         series_chart("utilization", utilization_over_time(audit.scheduled, audit.m.value_or(0),
                                                           frame.t0, frame.t1),
                      frame.t0, frame.t1, clock, "busy processors / m") +
         "<h2>Queue length over time</h2>\n" +
         series_chart("queue",
                      queue_over_time(audit.scheduled, audit.unstarted_ready, frame.t0, frame.t1),
                      frame.t0, frame.t1, clock, "tasks ready and not started") +
         "</section>\n</main>\n";
  out += "<script id=\"chart-data\" type=\"application/json\">" +
         chart_json(audit, chart, frame, heat, encoded, clock) + "</script>\n<script>\n";
  out += kPageScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessivo
