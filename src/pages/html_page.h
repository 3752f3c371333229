#pragma once

#include <string>
#include <string_view>

#include "audit/audit.h"
#include "chart/chart.h"
#include "audit/metrics.h"

namespace tessivo {

// One self-contained HTML page: the verdict and its message, the metrics, the
// Gantt chart (processors against time, zoomable; a heat map of busy fraction
// when the schedule is too large to draw task by task) with the first
// violation in red, the list of violations and of missing tasks, and the
// utilization and queue length over time. It loads nothing: styles, the
// chart and the script are inline, and its Content-Security-Policy allows no
// other source. `title` names the files on the page.
// The start of a self-contained page, up to and including </head>: its
// title "tessivo-report: TITLE", a Content-Security-Policy that allows
// inline style and script and data: images only, and `style` inline.
std::string page_head(const std::string& title, std::string_view style);

std::string html_page(const Audit& audit, const Metrics& metrics, const ChartBuilder& chart,
                      const std::string& title);

}  // namespace tessivo
