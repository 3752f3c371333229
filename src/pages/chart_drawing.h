#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "chart/chart.h"
#include "chart/time_series.h"
#include "io/text_format.h"

namespace tessivo {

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

// Maps (time, processor) to drawing coordinates: x grows with time, y with
// the processor number, a processor's row being one unit of `sy` high.
// Coordinates are written with `decimals` decimals at the most.
struct ChartScale {
  double x0 = 0;
  double sx = 1;
  double y0 = 0;
  double sy = 1;
  std::int64_t t0 = 0;
  std::int32_t p0 = 0;
  int decimals = 2;
  double x(std::int64_t time) const { return x0 + static_cast<double>(time - t0) * sx; }
  double y(std::int64_t processor) const { return y0 + static_cast<double>(processor - p0) * sy; }
};

// A coordinate as short text: at most `decimals` decimals, no trailing zeros.
std::string coordinate(double value, int decimals = 2);

// Chromium keeps SVG geometry in fixed point, which holds no coordinate
// past 2^25: a chart wider or taller than 10^7 of the data's units is drawn
// in units of a power of ten of them. Returns that power for an extent.
int drawing_shift(std::int64_t extent);

// How a page's zoomable chart maps the frame to its drawing units: the
// data's own (time from t0, processors from p0), or a power of ten of them
// past 10^7 (drawing_shift).
ChartScale page_scale(const ChartFrame& frame);

// Tick values for [low, high]: about `count` round numbers (1, 2 or 5 times
// a power of ten apart); whole numbers only when `whole`.
std::vector<double> ticks(double low, double high, int count, bool whole);

// The path data ("M x y H x V y ... H x") of a step series, each value held
// from its time to the next one's and the last to `end`; `x` and `y` write
// a time's and a value's coordinates. Empty for an empty series.
std::string step_path(const StepSeries& series, std::int64_t end,
                      const std::function<std::string(std::int64_t)>& x,
                      const std::function<std::string(double)>& y);

// Appends the shapes of a chart, as SVG elements (nothing when its tasks
// are not drawn as shapes, ChartBuilder::drawn_as_shapes()): a <rect class="task"
// data-task="id"> per rectangle (the conflicting task of an overlap also of
// class "conflict"), then the mark of the first violation: a
// <g class="violation" data-task data-processor> holding red rectangles at
// the interval its line asked for on its processors, and a line at the
// ready time or the processor limit it met. `scaling_strokes` is for a chart
// drawn in data units and zoomed by its viewBox: outlines keep their width.
// A chart whose tasks are not drawn as shapes (a heat map, the page's
// canvas) has no rectangles to mark, so for an overlap the mark then holds the conflicting task's outline where it meets the line
// (<rect class="conflict" data-task="id">).
void append_task_rects(std::string& out, const Audit& audit, const ChartBuilder& chart,
                       const ChartScale& scale, bool scaling_strokes);
void append_violation_mark(std::string& out, const Audit& audit, const ChartBuilder& chart,
                           const ChartFrame& frame, const ChartScale& scale,
                           bool scaling_strokes);

// Appends a heat map as SVG rectangles (<rect class="cell">), coarser: at
// most 100 rows of processor groups and 300 columns of time, a cell's
// opacity its busy fraction; cells nearly idle are left out.
void append_heat_cells(std::string& out, const HeatMap& heat, const ChartScale& scale);
// The processors in a row of cells that append_heat_cells draws: its groups
// merged, at most the processors of the chart.
std::int64_t heat_cells_group_size(const HeatMap& heat);

// How a heat map's rows are named: "single processors", or "groups of N
// processors".
std::string processor_groups(std::int64_t group_size);

// The static SVG 1.1 document of the chart: axes with labels, the tasks (or
// the heat map, coarser), and the violation mark; no script.
std::string chart_svg(const Audit& audit, const ChartBuilder& chart, const std::string& title);


}  // namespace tessivo
