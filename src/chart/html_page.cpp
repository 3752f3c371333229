/*
 * Builds the report as one HTML page that carries its own style, script and data. html_page
 * computes the frame and the scale once and hands them to the parts that draw, so the Gantt chart,
 * the series, the violation list and the script's JSON refer to the same span. The helpers each
 * return a finished piece of markup or JSON, which html_page appends in page order. The audit must
 * be the one the chart was gathered from, because the chart's rectangles refer to tasks by their
 * index in audit.scheduled.
 */
#include "chart/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "chart/chart_drawing.h"
#include "chart/time_series.h"
#include "chart/time_ticks.h"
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
  // Four digits for every three bytes begun: 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    // The cast to unsigned char keeps a byte above 127 from being sign-extended over the other
    // bits of the triple.
    const std::uint32_t a = static_cast<unsigned char>(bytes[k]);
    const std::uint32_t b = k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) : 0;
    const std::uint32_t c = k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0;
    const std::uint32_t triple = a << 16 | b << 8 | c;
    out += kDigits[triple >> 18 & 63];
    out += kDigits[triple >> 12 & 63];
    // Missing bytes count as zero bits above and their digits become '=': the two bytes "Ma" give
    // "TWE=".
    out += k + 1 < bytes.size() ? kDigits[triple >> 6 & 63] : '=';
    out += k + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

// Writes the rows as an HTML table, with the first row as heading cells when `header` is set. Each
// value is escaped here, so callers pass plain text.
std::string table(const Rows& rows, bool header) {
  std::string out = "<table>\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "<tr>";
    const char* cell = header && r == 0 ? "th" : "td";
    for (const std::string& value : rows[r]) {
      out += std::string("<") + cell + ">" + xml_escape(value) + "</" + cell + ">";
    }
    out += "</tr>\n";
  }
  return out + "</table>\n";
}

// A step series as a small chart: a path in a 1000 x 160 box, stretched to
// the page's width.
std::string series_chart(const char* id, const StepSeries& series, std::int64_t t0,
                         std::int64_t t1, const std::string& what) {
  // An empty series gets a sentence in place of a chart; past this point there is at least one
  // value.
  if (series.times.empty()) {
    return std::string("<p class=\"series-label\">") + what + ": nothing to draw.</p>\n";
  }
  double highest = 0;
  for (const double v : series.values) highest = std::max(highest, v);
  // A series that is zero throughout is scaled by 1, which avoids dividing by zero and leaves its
  // line at the bottom. The label still tells the real highest value.
  const double top = highest > 0 ? highest : 1;
  const double span = static_cast<double>(std::max<std::int64_t>(t1 - t0, 1));
  // The span maps to 0 to 1000: with t0 = 100 and t1 = 300, time 150 lands at 250.
  auto x = [&](std::int64_t t) { return coordinate(static_cast<double>(t - t0) / span * 1000); };
  // SVG's y grows downwards, so zero lies at 160 and the highest value at 10, which leaves a
  // margin above the line. With a highest of 0.8, the value 0.4 is drawn at 85.
  auto y = [&](double v) { return coordinate(160 - v / top * 150); };
  const std::string path = step_path(series, t1, x, y);
  std::string out = "<p class=\"series-label\">" + what + ": at most " +
                    xml_escape(shortest_decimal(highest)) + ", from time " + std::to_string(t0) +
                    " to " + std::to_string(t1);
  // A bucket above 0 means the values are averages, so the label says so: a short peak can be
  // higher than the stated maximum.
  if (series.bucket > 0) {
    out += " (means over buckets of " + std::to_string(series.bucket) + ")";
  }
  out += "</p>\n<svg class=\"series\" id=\"" + std::string(id) +
         "\" viewBox=\"0 0 1000 160\" preserveAspectRatio=\"none\">"
         "<path d=\"" + path + "\" fill=\"none\" stroke=\"#1f4e9a\" stroke-width=\"1.5\" "
         "vector-effect=\"non-scaling-stroke\"/></svg>\n";
  return out;
}

// The numbers of the chart for the script, as JSON; "<" is written escaped,
// so that no text closes the script block.
std::string chart_json(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame,
                       const TraceTime& clock) {
  std::string json = "{\"t0\": " + std::to_string(frame.t0) +
                     ", \"span\": " + std::to_string(frame.t1 - frame.t0) +
                     ", \"p0\": " + std::to_string(frame.p0) +
                     ", \"rows\": " + std::to_string(frame.rows()) +
                     ", \"sx\": " + json_factor(drawing_shift(frame.t1 - frame.t0)) +
                     ", \"sy\": " + json_factor(drawing_shift(frame.rows()));
  // The start and the zone are written only for a clock with a calendar; without one both keys are
  // absent.
  if (clock.calendar()) {
    json += ", \"unixStart\": " + std::to_string(*clock.unix_start()) +
            ", \"zone\": " + json_string(clock.zone().name());
  }
  // The JSON holds either "heat" or "tasks", never both: the builder drops its rectangles when it
  // changes to a heat map.
  if (const auto& heat = chart.heat_map()) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(heat->groups()) * heat->buckets_used());
    for (std::int32_t g = 0; g < heat->groups(); ++g) {
      for (std::int32_t b = 0; b < heat->buckets_used(); ++b) {
        // One byte per cell, rounded to the nearest: a fraction of 0.5 becomes 128 and 1 becomes
        // 255. The cells go group by group, so cell (g, b) is byte g * buckets + b.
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
    // Each task drawn: ready, start, finish, width and its processors.
    json += ", \"tasks\": {";
    const auto& rects = chart.rectangles();
    bool first = true;
    for (std::size_t k = 0; k < rects.size();) {
      std::size_t end = k;
      std::vector<ProcessorRange> ranges;
      // ChartBuilder::add appends all the ranges of a task in one call, so its rectangles are
      // neighbours and one run of equal task_index is the whole task. The run holds at least
      // rects[k] itself, so the outer loop moves on each time.
      while (end < rects.size() && rects[end].task_index == rects[k].task_index) {
        ranges.push_back({rects[end].first, rects[end].last});
        ++end;
      }
      // The times and the width come from the audit's task, uncut, while the processor ranges come
      // from the rectangles, which are clipped to the window.
      const ScheduledTask& task = audit.scheduled[rects[k].task_index];
      std::string processors;
      append_interval_set(processors, ranges);
      json += std::string(first ? "" : ", ") + "\"" + std::to_string(task.id) + "\": [" +
              std::to_string(task.ready) + ", " + std::to_string(task.start) + ", " +
              std::to_string(task.finish) + ", " + std::to_string(task.width) + ", \"" +
              processors + "\"]";
      first = false;
      k = end;
    }
    json += "}";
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

// Lists the violations in the audit's order, each with its line number and, where its numbers were
// read, the box it takes on the chart as data attributes counted from the frame's corner.
std::string violation_list(const Audit& audit, const ChartFrame& frame) {
  std::string out = "<section><h2>Violations (" + std::to_string(audit.violations.size()) +
                    ")</h2>\n<p class=\"series-label\">Click one to see it on the chart.</p>\n"
                    "<ol id=\"violation-list\">\n";
  // Bounded by the list's size as well, because span::first must not be asked for more than there
  // is.
  const std::size_t listed = std::min(audit.violations.size(), kListedViolations);
  for (const LineViolation& v : std::span(audit.violations).first(listed)) {
    out += "<li data-line=\"" + std::to_string(v.line) + "\"";
    // A field problem has no numbers to place, so its entry carries the line alone; `task` is
    // dereferenced only for the other kinds.
    if (v.kind != Violation::Kind::kField) {
      const std::int64_t x0 = std::int64_t{std::min(v.start, v.finish)} - frame.t0;
      const std::int64_t x1 = std::int64_t{std::max(v.start, v.finish)} - frame.t0;
      // The lower edge of the last row is one past its processor: with p0 = 10, processors 12 to
      // 14 give y0 = 2 and y1 = 5. A violation without a lowest or highest processor reaches to
      // the chart's own edge on that side.
      const std::int64_t y0 = v.lowest ? std::int64_t{*v.lowest} - frame.p0 : 0;
      const std::int64_t y1 = v.highest ? std::int64_t{*v.highest} - frame.p0 + 1 : frame.rows();
      out += " data-task=\"" + std::to_string(*v.task) + "\" data-x0=\"" + std::to_string(x0) +
             "\" data-x1=\"" + std::to_string(x1) + "\" data-y0=\"" + std::to_string(y0) +
             "\" data-y1=\"" + std::to_string(y1) + "\"";
    }
    out += ">line " + std::to_string(v.line) + ": " + xml_escape(v.message) + "</li>\n";
  }
  out += "</ol>\n";
  // Says where the list was cut; the heading above still gives the full count.
  if (listed < audit.violations.size()) {
    out += "<p class=\"note\">The first " + std::to_string(listed) + " are listed; " +
           "<code>--json</code> writes all of them.</p>\n";
  }
  return out + "</section>\n";
}

}  // namespace

// Opens the document up to the end of its head. The content policy refuses every load but inline
// style, inline script and data: images, so whatever a page needs must be embedded in it. The
// title is escaped, but `style` goes in as it is and must be plain CSS.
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
  const TraceTime clock = TraceTime::of(chart.clock());
  // The same word serves as the body's data-verdict, the banner's class and the heading, so a
  // change to it reaches the style sheet's selectors too.
  const char* verdict = verdict_name(audit.verdict);
  std::string out = page_head(title, kPageStyle);
  out += "<body data-verdict=\"" + std::string(verdict) + "\">\n";
  out += "<header class=\"banner " + std::string(verdict) + "\"><h1>" + verdict + "</h1>";
  if (audit.message) out += "<p id=\"message\">" + xml_escape(*audit.message) + "</p>";
  out += "<p>" + xml_escape(title) + "</p></header>\n<main>\n";

  out += "<section><h2>Metrics</h2>\n" + table(value_rows(audit, metrics), false) +
         table(distribution_rows(metrics), true) + "</section>\n";

  out += "<section><h2>Gantt chart</h2>\n";
  // rectangles_seen counts the rectangles added before and after the change to a heat map, so the
  // note gives the full number although none are kept.
  if (chart.heat_map()) {
    out += "<p class=\"note\">The chart would hold " + std::to_string(chart.rectangles_seen()) +
           " rectangles, more than " + std::to_string(ChartBuilder::kMaxRectangles) +
           ", so it shows the busy fraction of groups of " +
           std::to_string(chart.heat_map()->group_size()) +
           " processors over buckets of time instead. For a full chart of a part of the "
           "schedule, name a window: <code>--from T --to T</code> for a time span, "
           "<code>--processors A-B</code> for a range of processors.</p>\n";
  }
  out += "<p class=\"series-label\" id=\"time-note\">" + xml_escape(clock.note()) + "</p>\n";
  // The viewBox ends at the far edges of the frame: p1 + 1 because the last processor's row is one
  // unit high, so processors 0 to 127 need a height of 128 before scaling. Without a preserved
  // aspect ratio, time and processors stretch independently to fill the box.
  out += "<div class=\"controls\">Wheel: zoom in time (Shift+wheel: processors). Drag: zoom to "
         "a box. Shift+drag, or the arrow keys once the chart was clicked: pan. <button id=\"reset\">Reset</button> "
         "<span id=\"view\"></span></div>\n"
         "<div id=\"chart-box\"><svg id=\"y-axis\"></svg><div id=\"plot\" tabindex=\"0\">"
         "<canvas id=\"heat\"></canvas>\n<svg id=\"gantt\" viewBox=\"0 0 " +
         coordinate(scale.x(frame.t1), scale.decimals) + " " +
         coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals) +
         "\" preserveAspectRatio=\"none\">\n";
  // SVG paints in document order, so the violation's mark is appended after the tasks to lie over
  // them.
  append_task_rects(out, audit, chart, scale, true);
  append_violation_mark(out, audit, chart, frame, scale, true);
  out += "</svg><div id=\"band\"></div><div id=\"tooltip\"></div></div><div></div>"
         "<svg id=\"x-axis\"></svg></div>\n</section>\n";

  if (!audit.violations.empty()) out += violation_list(audit, frame);
  if (!audit.missing_tasks.empty()) {
    out += "<section id=\"missing\"><h2>Missing tasks (" +
           std::to_string(audit.missing_tasks.size()) + ")</h2>\n<p>";
    // Writes every missing id, with a comma before each but the first.
    for (std::size_t k = 0; k < audit.missing_tasks.size(); ++k) {
      out += (k > 0 ? ", " : "") + std::to_string(audit.missing_tasks[k]);
    }
    out += "</p></section>\n";
  }

  // Both series run over the frame's t0 to t1, as the Gantt chart does. The queue also takes the
  // ready times of tasks that never started, which audit.scheduled does not hold.
  out += "<section><h2>Utilization over time</h2>\n" +
         series_chart("utilization", utilization_over_time(audit.scheduled, audit.m.value_or(0),
                                                           frame.t0, frame.t1),
                      frame.t0, frame.t1, "busy processors / m") +
         "<h2>Queue length over time</h2>\n" +
         series_chart("queue",
                      queue_over_time(audit.scheduled, audit.unstarted_ready, frame.t0, frame.t1),
                      frame.t0,
                      frame.t1, "tasks ready and not started") +
         "</section>\n</main>\n";
  // The data block's type keeps the browser from running it as a script. It comes before the
  // page's script, and both come after the elements, because an inline script runs as soon as it
  // is parsed and finds only what stands above it.
  out += "<script id=\"chart-data\" type=\"application/json\">" +
         chart_json(audit, chart, frame, clock) + "</script>\n<script>\n";
  out += kPageScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessivo
