#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "analysis/audit.h"
#include "analysis/metrics.h"

namespace tessivo {

// The JSON document of an audit and its metrics, ending with a line end:
// {"verdict", "message", "violations", "missing_tasks", "processors",
//  "task_count", "lines_read", "metrics"}. Floating-point numbers are written
// with the fewest digits that read back to the same value; a value that does
// not exist is null.
std::string json_report(const Audit& audit, const Metrics& metrics);

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

// `value` with the fewest digits that read back to the same double.
std::string shortest_decimal(double value);

// An optional number as text: `none` when there is none, doubles with the
// fewest digits that read back to the same value.
template <class T>
std::string optional_number(const std::optional<T>& value, const char* none) {
  if (!value) return none;
  if constexpr (std::is_floating_point_v<T>) {
    return shortest_decimal(*value);
  } else {
    return std::to_string(*value);
  }
}

}  // namespace tessivo
