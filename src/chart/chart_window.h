#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/exact_time.h"

namespace tessivo {

// The part of a schedule a chart shows: times [from, to) and processors
// first to last; a bound not given is the schedule's own.
struct ChartWindow {
  std::optional<ExactTime> from;
  std::optional<ExactTime> to;
  std::optional<std::int32_t> first_processor;
  std::optional<std::int32_t> last_processor;
};

// Reads "A-B" (processors A to B) into the window; false when it is not that.
bool parse_processor_range(std::string_view text, ChartWindow& window);

}  // namespace tessivo
