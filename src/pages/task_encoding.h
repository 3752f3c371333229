#pragma once

#include <cstdint>
#include <string>

#include "audit/audit.h"
#include "chart/chart.h"
#include "chart/chart_frame.h"

namespace tessivo {

// The tasks of a chart as compact bytes, for the page's script: a chart of a
// million rectangles takes a few bytes a rectangle, where one SVG shape each
// would take a hundred. Numbers are LEB128 varints (7 bits a byte, low
// first, the high bit set on every byte but the last); a signed one is
// zigzag-mapped first (0, -1, 1, -2, ... become 0, 1, 2, 3, ...). The tasks
// come in the order of the chart's rectangles, each as
//   zigzag(id - the previous task's id)          (0 before the first)
//   zigzag(start - the previous task's start)    (0 before the first)
//   finish - start
//   zigzag(start - ready)
//   width
//   the count of its rectangles, then for each of them
//     zigzag(row - the previous rectangle's row)  (row: first processor - p0;
//                                                  0 before the first)
//     last processor - first processor
// Times are the task's own, in the frame's units, not clipped to a window:
// the reader clips. Rows count from the frame's first processor, p0.
struct EncodedTasks {
  std::int64_t tasks = 0;
  std::int64_t rectangles = 0;
  std::string bytes;
};

EncodedTasks encode_tasks(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame);

}  // namespace tessivo
