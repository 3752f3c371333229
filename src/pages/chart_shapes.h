#pragma once

#include <cstdint>
#include <string>

#include "audit/audit.h"
#include "chart/chart.h"
#include "chart/chart_frame.h"
#include "chart/chart_scale.h"

namespace tessivo {

// Appends the shapes of a chart, as SVG elements (nothing when its tasks
// are not drawn as shapes, ChartBuilder::drawn_as_shapes()): a <rect class="task"
// data-task="id"> per rectangle (the conflicting task of an overlap also of
// class "conflict"), then the mark of the first violation: a
// <g class="violation" data-task data-processor> holding red rectangles at
// the interval its line asked for on its processors, and a line at the
// ready time or the processor limit it met. `scaling_strokes` is for a chart
// drawn in data units and zoomed by its viewBox: outlines keep their width.
// A chart whose tasks are not drawn as shapes (a heat map, the page's
// canvas) has no rectangles to mark, so for an overlap the mark then holds
// the conflicting task's outline where it meets the line (<rect
// class="conflict" data-task="id">).
void append_task_rects(std::string& out, const Audit& audit, const ChartBuilder& chart,
                       const ChartFrame& frame, const ChartScale& scale, bool scaling_strokes);
void append_violation_mark(std::string& out, const Audit& audit, const ChartBuilder& chart,
                           const ChartFrame& frame, const ChartScale& scale,
                           bool scaling_strokes);

// Appends a heat map as SVG rectangles (<rect class="cell">), coarser: at
// most 100 rows of processor groups and 300 columns of time, a cell's
// opacity its busy fraction; cells nearly idle are left out.
void append_heat_cells(std::string& out, const HeatMap& heat, const ChartFrame& frame, const ChartScale& scale);
// The processors in a row of cells that append_heat_cells draws: its groups
// merged, at most the processors of the chart.
std::int64_t heat_cells_group_size(const HeatMap& heat);

// How a heat map's rows are named: "single processors", or "groups of N
// processors".
std::string processor_groups(std::int64_t group_size);

}  // namespace tessivo
