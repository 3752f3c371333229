#pragma once

#include <cstdint>

#include "audit/audit.h"
#include "chart/chart.h"

namespace tessivo {

// The first violation, when a chart draws it: a line whose numbers were
// read (not a field problem). Null when no line failed.
const LineViolation* first_drawn_violation(const Audit& audit);

// The time span and the processors a chart shows: the window where one was
// given, else everything drawn, the first violation included. A chart
// counts its times in the units of its precision (whole seconds, or
// microseconds when its schedule's times have fractions): what it draws and
// writes is in those units.
struct ChartFrame {
  std::int64_t t0 = 0;  // times t0 to t1, in units
  std::int64_t t1 = 1;
  std::int32_t p0 = 0;  // processors p0 to p1, one row each
  std::int32_t p1 = 0;
  TimePrecision precision = TimePrecision::kWholeSeconds;
  std::int64_t rows() const { return std::int64_t{p1} - p0 + 1; }
  // `time` in the chart's units.
  std::int64_t at(ExactTime time) const { return written_units(time, precision); }
  std::int64_t units_per_second() const { return tessivo::units_per_second(precision); }
};

ChartFrame chart_frame(const Audit& audit, const ChartBuilder& chart, TimePrecision precision);

}  // namespace tessivo
