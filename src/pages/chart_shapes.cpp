#include "pages/chart_shapes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pages/markup.h"

namespace tessivo {

namespace {

// The box of a rectangle: times t0 to t1, processors p0 to p1. A rectangle
// of no width is not drawn at all, not even its outline: an instant gets
// the least width written.
void box(Markup& m, const ChartScale& scale, std::int64_t t0, std::int64_t t1, std::int64_t p0,
         std::int64_t p1) {
  const int d = scale.decimals;
  m.attribute("x", scale.x(t0), d)
      .attribute("y", scale.y(p0), d)
      .attribute("width", t1 > t0 ? scale.x(t1) - scale.x(t0) : std::pow(10.0, -d), d)
      .attribute("height", scale.y(p1 + 1) - scale.y(p0), d);
}

// An outline two units wide, which keeps its width however the chart is
// zoomed when `scaling_strokes`.
void outline(Markup& m, std::string_view color, bool scaling_strokes) {
  m.attribute("stroke", color).attribute("stroke-width", 2);
  if (scaling_strokes) m.attribute("vector-effect", "non-scaling-stroke");
}

}  // namespace

void append_task_rects(std::string& out, const Audit& audit, const ChartBuilder& chart,
                       const ChartFrame& frame, const ChartScale& scale, bool scaling_strokes) {
  if (!chart.drawn_as_shapes()) return;
  const LineViolation* violation = first_drawn_violation(audit);
  std::optional<std::int64_t> conflict;
  if (violation != nullptr) conflict = violation->conflict();
  Markup m(out);
  for (const TaskRect& r : chart.rectangles()) {
    const ScheduledTask& task = audit.scheduled[r.task_index];
    const bool met = conflict && *conflict == task.id;
    m.open("rect").attribute("class", met ? "task conflict" : "task");
    m.attribute("data-task", task.id);
    const std::int64_t start = frame.at(r.start);
    box(m, scale, start, std::max(frame.at(r.finish), start), r.first, r.last);
    const std::string color = task_color(task.id);
    m.attribute("fill", color);
    // A task of time 0 has no width: its outline shows where it stands.
    if (met || r.start == r.finish) outline(m, met ? "#000" : color, scaling_strokes);
    m.end_empty().line();
  }
}

void append_violation_mark(std::string& out, const Audit& audit, const ChartBuilder& chart,
                           const ChartFrame& frame, const ChartScale& scale,
                           bool scaling_strokes) {
  const LineViolation* v = first_drawn_violation(audit);
  if (v == nullptr) return;
  const int d = scale.decimals;
  Markup m(out);
  m.open("g").attribute("class", "violation").attribute("data-task", *v->task());
  if (v->processor) {
    m.attribute("data-processor", *v->processor);
  } else {
    m.attribute("data-processor", "");
  }
  m.attribute("data-line", v->line()).end().line();
  const std::int64_t t0 = frame.at(std::min(v->start(), v->finish()));
  const std::int64_t t1 = frame.at(std::max(v->start(), v->finish()));
  const auto visible = [&](const ProcessorRange& range) {
    return ProcessorRange{std::max(range.first, frame.p0), std::min(range.last, frame.p1)};
  };
  bool drawn = false;
  for (const ProcessorRange& range : v->ranges) {
    const ProcessorRange shown = visible(range);
    if (shown.first > shown.last) continue;
    m.open("rect");
    box(m, scale, t0, t1, shown.first, shown.last);
    m.attribute("fill", "#ff0000").attribute("fill-opacity", "0.6");
    outline(m, "#d00000", scaling_strokes);
    m.end_empty().line();
    drawn = true;
  }
  // Where the tasks are not drawn as shapes (a heat map, a canvas), the
  // conflicting one is outlined here, where it meets the line.
  if (!chart.drawn_as_shapes() && v->conflict()) {
    for (const ProcessorRange& range : v->conflict_ranges) {
      const ProcessorRange shown = visible(range);
      if (shown.first > shown.last) continue;
      m.open("rect").attribute("class", "conflict").attribute("data-task", *v->conflict());
      box(m, scale, frame.at(v->conflict_start), frame.at(v->conflict_finish), shown.first, shown.last);
      m.attribute("fill", "none");
      outline(m, "#000", scaling_strokes);
      m.end_empty().line();
    }
  }
  // The limit it met: the ready time, or the edge of processor 0 or m,
  // kept within the chart.
  const auto limit = [&](double x1, double x2, double y1, double y2) -> Markup& {
    m.open("line").attribute("class", "limit").attribute("x1", x1, d).attribute("x2", x2, d);
    m.attribute("y1", y1, d).attribute("y2", y2, d);
    outline(m, "#d00000", scaling_strokes);
    return m;
  };
  const auto vertical = [&](std::int64_t time) {
    limit(scale.x(time), scale.x(time), scale.y(frame.p0), scale.y(std::int64_t{frame.p1} + 1))
        .attribute("stroke-dasharray", "6,3")
        .end_empty()
        .line();
  };
  if (v->ready()) {
    vertical(frame.at(*v->ready()));
  } else if (v->bound()) {
    const std::int64_t edge_at = v->kind() == Violation::Kind::kProcessorBelowZero
                                     ? std::int64_t{0}
                                     : std::int64_t{*v->bound()} + 1;
    const std::int64_t edge =
        std::clamp<std::int64_t>(edge_at, frame.p0, std::int64_t{frame.p1} + 1);
    limit(scale.x(t0), scale.x(std::max(t1, t0 + 1)), scale.y(edge), scale.y(edge))
        .end_empty()
        .line();
  } else if (!drawn) {
    vertical(t0);  // nothing else to show where the line is
  }
  m.close("g").line();
}

namespace {
// The heat map's groups merged into one row of cells: at most 100 rows.
std::int32_t merged_groups(const HeatMap& heat) { return std::max(1, (heat.groups() + 99) / 100); }
}  // namespace

std::int64_t heat_cells_group_size(const HeatMap& heat) {
  return std::min<std::int64_t>(merged_groups(heat) * heat.group_size(),
                                std::int64_t{heat.last_processor()} - heat.first_processor() + 1);
}

void append_heat_cells(std::string& out, const HeatMap& heat, const ChartFrame& frame, const ChartScale& scale) {
  // The heat map, coarser: at most 100 rows of groups and 300 columns.
  const std::int32_t fg = merged_groups(heat);
  const std::int32_t fb = std::max(1, (heat.buckets_used() + 299) / 300);
  Markup m(out);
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
      const double fraction = sum / cells;
      if (fraction < 0.005) continue;
      const std::int64_t t0 = frame.at(heat.origin() + std::int64_t{b} * heat.width());
      const std::int64_t t1 =
          frame.at(heat.origin() + std::int64_t{std::min(b + fb, heat.buckets_used())} * heat.width());
      const std::int64_t p0 = heat.first_processor() + std::int64_t{g} * heat.group_size();
      const std::int64_t p1 = std::min<std::int64_t>(
          heat.last_processor(),
          heat.first_processor() + std::int64_t{std::min(g + fg, heat.groups())} *
                                        heat.group_size() - 1);
      m.open("rect").attribute("class", "cell");
      box(m, scale, t0, t1, p0, p1);
      m.attribute("fill", "#1f4e9a").attribute("fill-opacity", fraction).end_empty().line();
    }
  }
}

std::string processor_groups(std::int64_t group_size) {
  return group_size == 1 ? "single processors"
                         : "groups of " + std::to_string(group_size) + " processors";
}

}  // namespace tessivo
