#pragma once

#include <cstdint>

#include "chart/chart_frame.h"

namespace tessivo {

// One axis of a drawing: a data value to a drawing coordinate. The value
// `low` is drawn at `start`, and every `per` data units take `length`
// drawing units (a negative length draws upwards):
//   start + (value - low) / per * length
struct Axis {
  double start = 0;
  double low = 0;
  double per = 1;
  double length = 1;
  double operator()(double value) const { return start + (value - low) / per * length; }
};

// How every drawing of the pages maps its data: the Gantt charts (time
// across, a processor's row down, one unit of y.length high), the series
// and the plots. Coordinates are written with `decimals` decimals at the
// most.
struct ChartScale {
  Axis x;
  Axis y;
  int decimals = 2;
};

// Chromium keeps SVG geometry in fixed point, which holds no coordinate
// past 2^25: a chart wider or taller than 10^7 of the data's units is drawn
// in units of a power of ten of them. Returns that power for an extent.
int drawing_shift(std::int64_t extent);

// How a page's zoomable chart maps the frame to its drawing units: the
// data's own (time from t0, processors from p0), or a power of ten of them
// past 10^7 (drawing_shift).
ChartScale page_scale(const ChartFrame& frame);

}  // namespace tessivo
