#pragma once

#include <string>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "io/text_format.h"

namespace tessivo {

// The JSON document of an audit and its metrics, ending with a line end:
// {"verdict", "message", "violations", "missing_tasks", "processors",
//  "task_count", "lines_read", "metrics"}. Floating-point numbers are written
// with the fewest digits that read back to the same value; a value that does
// not exist is null.
std::string json_report(const Audit& audit, const Metrics& metrics);

}  // namespace tessivo
