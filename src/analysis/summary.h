#pragma once

#include <string>

#include "analysis/audit.h"
#include "analysis/metrics.h"

namespace tessivo {

// A summary for a person: the verdict with its message, the violations and
// missing tasks (the first of them, when there are many), then aligned
// tables of the metrics.
std::string readable_summary(const Audit& audit, const Metrics& metrics);

}  // namespace tessivo
