#pragma once

#include <string>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "chart/chart.h"

namespace tessivo {

// One self-contained HTML page: the verdict and its message, the metrics, the
// Gantt chart (processors against time, zoomable; a heat map of busy fraction
// when the schedule is too large to draw task by task) with the first
// violation in red, the list of violations and of missing tasks, and the
// utilization and queue length over time. It loads nothing: styles, the
// chart and the script are inline, and its Content-Security-Policy allows no
// other source (page_head()). `title` names the files on the page.
std::string html_page(const Audit& audit, const Metrics& metrics, const ChartBuilder& chart,
                      const std::string& title);

}  // namespace tessivo
