#pragma once

#include <cstdint>

#include "audit/audit.h"
#include "chart/chart.h"

namespace tessivo {

// The first violation, when a chart draws it: a line whose numbers were
// read (not a field problem). Null when no line failed.
const LineViolation* first_drawn_violation(const Audit& audit);

// The time span and the processors a chart shows: the window where one was
// given, else everything drawn, the first violation included.
struct ChartFrame {
  std::int64_t t0 = 0;  // times t0 to t1
  std::int64_t t1 = 1;
  std::int32_t p0 = 0;  // processors p0 to p1, one row each
  std::int32_t p1 = 0;
  std::int64_t rows() const { return std::int64_t{p1} - p0 + 1; }
};

ChartFrame chart_frame(const Audit& audit, const ChartBuilder& chart);

}  // namespace tessivo
