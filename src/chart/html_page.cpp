#include "chart/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "chart/chart_drawing.h"
#include "chart/time_series.h"
#include "io/text_format.h"
#include "text_output/summary.h"

namespace tessivo {

namespace {

// The page's styles.
constexpr const char* kStyle = R"CSS(
body { font-family: system-ui, sans-serif; margin: 0; color: #222; }
main { padding: 0 24px 24px; }
.banner { padding: 14px 24px; color: #fff; }
.banner h1 { margin: 0; font-size: 22px; }
.banner p { margin: 4px 0 0; }
.banner.passed { background: #2e7d32; }
.banner.violation, .banner.error { background: #c62828; }
.banner.incomplete { background: #ef6c00; }
h2 { font-size: 17px; margin: 22px 0 8px; }
table { border-collapse: collapse; margin: 0 24px 12px 0; display: inline-table;
        vertical-align: top; }
td, th { padding: 2px 10px; text-align: right; border-bottom: 1px solid #eee; }
td:first-child, th:first-child { text-align: left; }
.note { background: #fff8e1; border: 1px solid #ffe082; padding: 8px 12px; }
.controls { font-size: 13px; color: #555; margin-bottom: 6px; }
#chart-box { display: grid; grid-template-columns: 64px 1fr; grid-template-rows: 520px 30px; }
#plot { position: relative; overflow: hidden; border: 1px solid #999; background: #fafafa;
        cursor: crosshair; user-select: none; }
#plot > canvas, #plot > svg { position: absolute; left: 0; top: 0; width: 100%; height: 100%; }
#band { position: absolute; border: 1px dashed #000; background: rgba(0, 0, 0, .08);
        display: none; pointer-events: none; }
#tooltip { position: absolute; background: #fff; border: 1px solid #888; padding: 4px 8px;
           font-size: 12px; pointer-events: none; display: none; white-space: pre; }
#y-axis, #x-axis { width: 100%; height: 100%; font-size: 11px; }
#violation-list li { cursor: pointer; }
#violation-list li:hover { text-decoration: underline; }
.series { width: 100%; height: 160px; border: 1px solid #ccc; background: #fafafa; }
.series-label { font-size: 12px; color: #555; }
)CSS";

// The page's script: zoom, pan, tooltips, axes, the heat map and the list of
// violations. It reads the chart's numbers from the JSON block #chart-data.
constexpr const char* kScript = R"JS(
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('chart-data').textContent);
  const svg = document.getElementById('gantt');
  const plot = document.getElementById('plot');
  const canvas = document.getElementById('heat');
  const band = document.getElementById('band');
  const tip = document.getElementById('tooltip');
  const full = { x: 0, y: 0, w: data.span, h: data.rows };
  let view = Object.assign({}, full);

  // The heat map, one pixel a cell, drawn scaled into the canvas.
  let cells = null;
  if (data.heat && data.heat.buckets > 0 && data.heat.groups > 0) {
    const bytes = atob(data.heat.cells);
    cells = document.createElement('canvas');
    cells.width = data.heat.buckets;
    cells.height = data.heat.groups;
    const image = cells.getContext('2d').createImageData(cells.width, cells.height);
    for (let k = 0; k < bytes.length; k++) {
      const f = bytes.charCodeAt(k) / 255;
      image.data[4 * k] = Math.round(255 - f * (255 - 31));
      image.data[4 * k + 1] = Math.round(255 - f * (255 - 78));
      image.data[4 * k + 2] = Math.round(255 - f * (255 - 154));
      image.data[4 * k + 3] = 255;
    }
    cells.getContext('2d').putImageData(image, 0, 0);
  }
  function drawHeat() {
    if (!cells) return;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(plot.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(plot.clientHeight * ratio));
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.clearRect(0, 0, canvas.width, canvas.height);
    const h = data.heat;
    const sx = (view.x - h.x0) / h.width, sw = view.w / h.width;
    const sy = view.y / h.groupSize, sh = view.h / h.groupSize;
    // Only the part of the source inside the image is drawn, mapped to where
    // it belongs on the canvas.
    const cx0 = Math.max(sx, 0), cx1 = Math.min(sx + sw, cells.width);
    const cy0 = Math.max(sy, 0), cy1 = Math.min(sy + sh, cells.height);
    if (cx1 > cx0 && cy1 > cy0) {
      context.drawImage(cells, cx0, cy0, cx1 - cx0, cy1 - cy0,
                        (cx0 - sx) / sw * canvas.width, (cy0 - sy) / sh * canvas.height,
                        (cx1 - cx0) / sw * canvas.width, (cy1 - cy0) / sh * canvas.height);
    }
    canvas.dataset.drawn = cells.height + 'x' + cells.width;
  }

  // Round tick values for [low, high].
  function ticks(low, high, count, whole) {
    const span = high - low;
    if (!(span > 0)) return [low];
    const rough = whole ? Math.max(span / count, 1) : span / count;
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    let step = power;
    for (const factor of [1, 2, 5, 10]) { step = factor * power; if (step >= rough) break; }
    const values = [];
    for (let v = Math.ceil(low / step) * step; v <= high; v += step) values.push(v);
    return values;
  }
  const NS = svg.namespaceURI;
  function axis(element, horizontal) {
    while (element.firstChild) element.removeChild(element.firstChild);
    const box = element.getBoundingClientRect();
    const low = horizontal ? view.x + data.t0 : view.y + data.p0;
    const size = horizontal ? view.w : view.h;
    // Processors are whole numbers, labelled at the middle of their rows.
    const values = horizontal ? ticks(low, low + size, 8, false)
                              : ticks(Math.ceil(low - 0.5), low + size - 0.5, 10, true);
    for (const v of values) {
      const offset = horizontal ? v - low : v - low + 0.5;
      const at = offset / size * (horizontal ? box.width : box.height);
      const text = document.createElementNS(NS, 'text');
      text.textContent = String(Math.round(v * 100) / 100);
      if (horizontal) {
        text.setAttribute('x', at); text.setAttribute('y', 14);
        text.setAttribute('text-anchor',
                          at < 20 ? 'start' : at > box.width - 20 ? 'end' : 'middle');
      } else {
        text.setAttribute('x', box.width - 6); text.setAttribute('y', at + 4);
        text.setAttribute('text-anchor', 'end');
      }
      element.appendChild(text);
    }
  }

  function apply() {
    // The view is in the data's units; the drawing's are data.sx and data.sy
    // of them.
    svg.setAttribute('viewBox', view.x * data.sx + ' ' + view.y * data.sy + ' ' +
                     view.w * data.sx + ' ' + view.h * data.sy);
    drawHeat();
    axis(document.getElementById('x-axis'), true);
    axis(document.getElementById('y-axis'), false);
    document.getElementById('view').textContent =
      'time ' + Math.round(view.x + data.t0) + ' to ' + Math.round(view.x + view.w + data.t0) +
      ', processors ' + Math.floor(view.y + data.p0) + ' to ' +
      Math.ceil(view.y + view.h + data.p0 - 1);
  }

  function at(event) {
    const r = plot.getBoundingClientRect();
    const fx = (event.clientX - r.left) / r.width, fy = (event.clientY - r.top) / r.height;
    return { fx: fx, fy: fy, x: view.x + fx * view.w, y: view.y + fy * view.h,
             px: event.clientX - r.left, py: event.clientY - r.top };
  }
  function zoomTo(box) {
    view = { x: box.x, y: box.y, w: Math.max(box.w, 1e-6), h: Math.max(box.h, 1e-3) };
    apply();
  }

  plot.addEventListener('wheel', function (event) {
    event.preventDefault();
    const p = at(event);
    // Browsers turn Shift+wheel into a horizontal wheel: either delta counts.
    const delta = event.deltaY || event.deltaX;
    if (!delta) return;
    const factor = delta > 0 ? 1.25 : 0.8;
    if (event.shiftKey) {
      zoomTo({ x: view.x, y: p.y - p.fy * view.h * factor, w: view.w, h: view.h * factor });
    } else {
      zoomTo({ x: p.x - p.fx * view.w * factor, y: view.y, w: view.w * factor, h: view.h });
    }
  }, { passive: false });

  let drag = null;
  plot.addEventListener('mousedown', function (event) {
    plot.focus();
    drag = { start: at(event), view: Object.assign({}, view), pan: event.shiftKey };
    tip.style.display = 'none';
  });
  window.addEventListener('mousemove', function (event) {
    if (drag) {
      const p = at(event);
      if (drag.pan) {
        view = Object.assign({}, drag.view);
        view.x -= (p.fx - drag.start.fx) * view.w;
        view.y -= (p.fy - drag.start.fy) * view.h;
        apply();
      } else {
        band.style.display = 'block';
        band.style.left = Math.min(p.px, drag.start.px) + 'px';
        band.style.top = Math.min(p.py, drag.start.py) + 'px';
        band.style.width = Math.abs(p.px - drag.start.px) + 'px';
        band.style.height = Math.abs(p.py - drag.start.py) + 'px';
      }
      return;
    }
    const target = event.target;
    if (target && target.classList && target.classList.contains('task') && data.tasks) {
      const t = data.tasks[target.dataset.task];
      const p = at(event);
      tip.textContent = 'task ' + target.dataset.task + '\nready ' + t[0] + '\nstart ' + t[1] +
        '\nfinish ' + t[2] + '\nwidth ' + t[3] + '\nprocessors ' + t[4];
      tip.style.left = (p.px + 12) + 'px';
      tip.style.top = (p.py + 12) + 'px';
      tip.style.display = 'block';
    } else {
      tip.style.display = 'none';
    }
  });
  window.addEventListener('mouseup', function (event) {
    if (!drag) return;
    const p = at(event);
    band.style.display = 'none';
    // A box zooms in both directions; a thin band across one of them zooms
    // in the other only.
    const wide = Math.abs(p.px - drag.start.px) > 4, tall = Math.abs(p.py - drag.start.py) > 4;
    if (!drag.pan && (wide || tall)) {
      zoomTo({ x: wide ? Math.min(p.x, drag.start.x) : view.x,
               y: tall ? Math.min(p.y, drag.start.y) : view.y,
               w: wide ? Math.abs(p.x - drag.start.x) : view.w,
               h: tall ? Math.abs(p.y - drag.start.y) : view.h });
    }
    drag = null;
  });
  // The arrow keys pan the chart when it has the focus (a click gives it),
  // and scroll the page otherwise.
  plot.addEventListener('keydown', function (event) {
    const moves = { ArrowLeft: [-0.1, 0], ArrowRight: [0.1, 0], ArrowUp: [0, -0.1],
                    ArrowDown: [0, 0.1] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    view.x += move[0] * view.w;
    view.y += move[1] * view.h;
    apply();
  });
  document.getElementById('reset').addEventListener('click', function () {
    view = Object.assign({}, full);
    apply();
  });
  for (const item of document.querySelectorAll('#violation-list li[data-x0]')) {
    item.addEventListener('click', function () {
      const x0 = Number(item.dataset.x0), x1 = Number(item.dataset.x1);
      const y0 = Number(item.dataset.y0), y1 = Number(item.dataset.y1);
      const mx = Math.max((x1 - x0) * 0.5, data.span / 1000), my = Math.max((y1 - y0) * 0.5, 2);
      zoomTo({ x: x0 - mx, y: y0 - my, w: x1 - x0 + 2 * mx, h: y1 - y0 + 2 * my });
      plot.scrollIntoView();
    });
  }
  window.addEventListener('resize', apply);
  apply();
  document.body.dataset.ready = '1';
})();
)JS";

// Chromium keeps SVG geometry in fixed point, which holds no coordinate
// past 2^25: a chart wider or taller than 10^7 of the data's units is drawn
// in units of a power of ten of them. Returns that power.
int drawing_shift(std::int64_t extent) {
  int shift = 0;
  for (; extent > 10'000'000; extent /= 10) ++shift;
  return shift;
}

// How the page's chart maps the frame to its drawing units.
ChartScale page_scale(const ChartFrame& frame) {
  const int time_shift = drawing_shift(frame.t1 - frame.t0);
  const int processor_shift = drawing_shift(frame.rows());
  ChartScale scale;
  scale.t0 = frame.t0;
  scale.p0 = frame.p0;
  scale.sx = std::pow(10.0, -time_shift);
  scale.sy = std::pow(10.0, -processor_shift);
  scale.decimals = 2 + std::max(time_shift, processor_shift);
  return scale;
}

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
  if (series.times.empty()) {
    return std::string("<p class=\"series-label\">") + what + ": nothing to draw.</p>\n";
  }
  double highest = 0;
  for (const double v : series.values) highest = std::max(highest, v);
  const double top = highest > 0 ? highest : 1;
  const double span = static_cast<double>(std::max<std::int64_t>(t1 - t0, 1));
  auto x = [&](std::int64_t t) { return coordinate(static_cast<double>(t - t0) / span * 1000); };
  auto y = [&](double v) { return coordinate(160 - v / top * 150); };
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
  path += x(t1);
  std::string out = "<p class=\"series-label\">" + what + ": at most " +
                    xml_escape(shortest_decimal(highest)) + ", from time " + std::to_string(t0) +
                    " to " + std::to_string(t1);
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
std::string chart_json(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame) {
  std::string json = "{\"t0\": " + std::to_string(frame.t0) +
                     ", \"span\": " + std::to_string(frame.t1 - frame.t0) +
                     ", \"p0\": " + std::to_string(frame.p0) +
                     ", \"rows\": " + std::to_string(frame.rows()) +
                     ", \"sx\": " + json_factor(drawing_shift(frame.t1 - frame.t0)) +
                     ", \"sy\": " + json_factor(drawing_shift(frame.rows()));
  if (const auto& heat = chart.heat_map()) {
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
    // Each task drawn: ready, start, finish, width and its processors.
    json += ", \"tasks\": {";
    const auto& rects = chart.rectangles();
    bool first = true;
    for (std::size_t k = 0; k < rects.size();) {
      std::size_t end = k;
      std::vector<ProcessorRun> runs;
      while (end < rects.size() && rects[end].run == rects[k].run) {
        runs.push_back({rects[end].first, rects[end].last});
        ++end;
      }
      const TaskRun& run = audit.runs[rects[k].run];
      std::string processors;
      append_interval_set(processors, runs);
      json += std::string(first ? "" : ", ") + "\"" + std::to_string(run.id) + "\": [" +
              std::to_string(run.ready) + ", " + std::to_string(run.start) + ", " +
              std::to_string(run.finish) + ", " + std::to_string(run.width) + ", \"" +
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

std::string violation_list(const Audit& audit, const ChartFrame& frame) {
  std::string out = "<section><h2>Violations (" + std::to_string(audit.violations.size()) +
                    ")</h2>\n<p class=\"series-label\">Click one to see it on the chart.</p>\n"
                    "<ol id=\"violation-list\">\n";
  const std::size_t listed = std::min(audit.violations.size(), kListedViolations);
  for (const LineViolation& v : std::span(audit.violations).first(listed)) {
    out += "<li data-line=\"" + std::to_string(v.line) + "\"";
    if (v.kind != Violation::Kind::kField) {
      const std::int64_t x0 = std::int64_t{std::min(v.start, v.finish)} - frame.t0;
      const std::int64_t x1 = std::int64_t{std::max(v.start, v.finish)} - frame.t0;
      const std::int64_t y0 = v.lowest ? std::int64_t{*v.lowest} - frame.p0 : 0;
      const std::int64_t y1 = v.highest ? std::int64_t{*v.highest} - frame.p0 + 1 : frame.rows();
      out += " data-task=\"" + std::to_string(*v.task) + "\" data-x0=\"" + std::to_string(x0) +
             "\" data-x1=\"" + std::to_string(x1) + "\" data-y0=\"" + std::to_string(y0) +
             "\" data-y1=\"" + std::to_string(y1) + "\"";
    }
    out += ">line " + std::to_string(v.line) + ": " + xml_escape(v.message) + "</li>\n";
  }
  out += "</ol>\n";
  if (listed < audit.violations.size()) {
    out += "<p class=\"note\">The first " + std::to_string(listed) + " are listed; " +
           "<code>--json</code> writes all of them.</p>\n";
  }
  return out + "</section>\n";
}

}  // namespace

std::string html_page(const Audit& audit, const Metrics& metrics, const ChartBuilder& chart,
                      const std::string& title) {
  const ChartFrame frame = chart_frame(audit, chart);
  const ChartScale scale = page_scale(frame);
  const char* verdict = verdict_name(audit.verdict);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
      "<title>tessivo-report: " + xml_escape(title) + "</title>\n<style>" + kStyle +
      "</style>\n</head>\n<body data-verdict=\"" + verdict + "\">\n";
  out += "<header class=\"banner " + std::string(verdict) + "\"><h1>" + verdict + "</h1>";
  if (audit.message) out += "<p id=\"message\">" + xml_escape(*audit.message) + "</p>";
  out += "<p>" + xml_escape(title) + "</p></header>\n<main>\n";

  out += "<section><h2>Metrics</h2>\n" + table(value_rows(audit, metrics), false) +
         table(distribution_rows(metrics), true) + "</section>\n";

  out += "<section><h2>Gantt chart</h2>\n";
  if (chart.heat_map()) {
    out += "<p class=\"note\">The chart would hold " + std::to_string(chart.rectangles_seen()) +
           " rectangles, more than " + std::to_string(ChartBuilder::kMaxRectangles) +
           ", so it shows the busy fraction of groups of " +
           std::to_string(chart.heat_map()->group_size()) +
           " processors over buckets of time instead. For a full chart of a part of the "
           "schedule, name a window: <code>--from T --to T</code> for a time span, "
           "<code>--processors A-B</code> for a range of processors.</p>\n";
  }
  out += "<div class=\"controls\">Wheel: zoom in time (Shift+wheel: processors). Drag: zoom to "
         "a box. Shift+drag, or the arrow keys once the chart was clicked: pan. <button id=\"reset\">Reset</button> "
         "<span id=\"view\"></span></div>\n"
         "<div id=\"chart-box\"><svg id=\"y-axis\"></svg><div id=\"plot\" tabindex=\"0\">"
         "<canvas id=\"heat\"></canvas>\n<svg id=\"gantt\" viewBox=\"0 0 " +
         coordinate(scale.x(frame.t1), scale.decimals) + " " +
         coordinate(scale.y(std::int64_t{frame.p1} + 1), scale.decimals) +
         "\" preserveAspectRatio=\"none\">\n";
  append_task_rects(out, audit, chart, scale, true);
  append_violation_mark(out, audit, chart, frame, scale, true);
  out += "</svg><div id=\"band\"></div><div id=\"tooltip\"></div></div><div></div>"
         "<svg id=\"x-axis\"></svg></div>\n</section>\n";

  if (!audit.violations.empty()) out += violation_list(audit, frame);
  if (!audit.missing_tasks.empty()) {
    out += "<section id=\"missing\"><h2>Missing tasks (" +
           std::to_string(audit.missing_tasks.size()) + ")</h2>\n<p>";
    for (std::size_t k = 0; k < audit.missing_tasks.size(); ++k) {
      out += (k > 0 ? ", " : "") + std::to_string(audit.missing_tasks[k]);
    }
    out += "</p></section>\n";
  }

  out += "<section><h2>Utilization over time</h2>\n" +
         series_chart("utilization", utilization_over_time(audit.runs, audit.m.value_or(0),
                                                           frame.t0, frame.t1),
                      frame.t0, frame.t1, "busy processors / m") +
         "<h2>Queue length over time</h2>\n" +
         series_chart("queue",
                      queue_over_time(audit.runs, audit.unstarted_ready, frame.t0, frame.t1),
                      frame.t0,
                      frame.t1, "tasks ready and not started") +
         "</section>\n</main>\n";
  out += "<script id=\"chart-data\" type=\"application/json\">" +
         chart_json(audit, chart, frame) + "</script>\n<script>" + kScript +
         "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessivo
