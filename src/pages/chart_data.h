#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "audit/audit.h"
#include "chart/chart.h"
#include "chart/chart_frame.h"
#include "pages/task_encoding.h"
#include "time/trace_time.h"

namespace tessivo {

// The view the page opens on when a line failed: {x, y, w, h} in the
// script's units (time from t0, rows from p0), from the start of the task
// the line met (or the ready time it started before) to the line's finish,
// over the line's processors, with a margin; within the chart. None when
// no line failed, or it lies outside the window given.
std::optional<std::array<std::int64_t, 4>> violation_focus(const Audit& audit,
                                                           const ChartFrame& frame);

// The numbers of the chart for the page's script, as JSON (the opening
// comment of page.js lists them); "<" is written escaped, so that no text
// closes the script block. `heat` is the heat map drawn, if any; else
// `encoded` the tasks.
std::string chart_json(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame,
                       const HeatMap* heat, const EncodedTasks& encoded, const TraceTime& clock);

}  // namespace tessivo
