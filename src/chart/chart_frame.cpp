/*
 * Settles the times and processors a chart spans. Whatever is drawn (rectangles or the heat map,
 * and the first violation) widens a low and a high time, which the window's own bounds then
 * override.
 */
#include "chart/chart_frame.h"

#include <algorithm>
#include <optional>

namespace tessivo {

const LineViolation* first_drawn_violation(const Audit& audit) {
  if (audit.violations.empty()) return nullptr;
  const LineViolation& v = audit.violations.front();
  return v.kind() == Violation::Kind::kField ? nullptr : &v;
}

ChartFrame chart_frame(const Audit& audit, const ChartBuilder& chart, TimePrecision precision) {
  ChartFrame frame;
  // Set before the first call of cover, because frame.at converts with it.
  frame.precision = precision;
  frame.p0 = chart.first_processor();
  frame.p1 = chart.last_processor();
  std::optional<std::int64_t> low;
  std::optional<std::int64_t> high;
  auto cover = [&](ExactTime t0, ExactTime t1) {
    low = std::min(low.value_or(frame.at(t0)), frame.at(t0));
    high = std::max(high.value_or(frame.at(t1)), frame.at(t1));
  };
  for (const TaskRect& r : chart.rectangles()) cover(r.start, r.finish);
  if (const auto& heat = chart.heat_map()) {
    cover(heat->origin(), heat->origin() + heat->width() * heat->buckets_used());
  }
  if (const LineViolation* v = first_drawn_violation(audit)) {
    // A failed line may finish before it starts, hence the min and max.
    cover(std::min(v->start(), v->finish()), std::max(v->start(), v->finish()));
    if (v->ready()) cover(*v->ready(), *v->ready());
  }
  const ChartWindow& window = chart.window();
  frame.t0 = window.from ? frame.at(*window.from) : low.value_or(0);
  frame.t1 = window.to ? frame.at(*window.to) : high.value_or(frame.t0 + 1);
  // Keeps the span at one unit or more: a window from 100 with nothing drawn after 50 becomes 100
  // to 101.
  if (frame.t1 <= frame.t0) frame.t1 = frame.t0 + 1;
  return frame;
}

}  // namespace tessivo
