#pragma once

#include <string>

#include "audit/audit.h"
#include "chart/chart.h"

namespace tessivo {

// The static SVG 1.1 document of the chart: axes with labels, the tasks (or
// the heat map, coarser), and the violation mark; no script.
std::string chart_svg(const Audit& audit, const ChartBuilder& chart, const std::string& title);

}  // namespace tessivo
