#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_scale.h"
#include "chart/time_series.h"

namespace tessivo {

// The path data ("M x y H x V y ... H x") of a step series drawn by
// `scale`, each value held from its time to the next one's and the last to
// `end`; coordinates with two decimals at the most. Empty for an empty
// series.
std::string step_path(const StepSeries& series, std::int64_t end, const ChartScale& scale);

}  // namespace tessivo
