#pragma once

#include <cstdint>

#include "io/fixed_point.h"

namespace tessivo {

// A time or a duration of a check, exact to the microsecond: every time an
// audit, its metrics, its tables and its chart hold, whatever the format it
// was read from. tessivo's own lines and SWF records give whole seconds,
// converted once where they are read; a Batsim jobs.csv or workload gives
// decimals, read exactly (parse_seconds).
using ExactTime = std::int64_t;

inline constexpr ExactTime exact_seconds(std::int64_t seconds) { return seconds * kMicroseconds; }

// How precisely a schedule's times are written in the documents that draw
// them (the pages' coordinates, the chart's axes): in whole seconds when
// every one of its times is a whole second, as in tessivo's own format and
// SWF, and in microseconds otherwise. It is a choice of the written form
// only: what is held is always an ExactTime.
enum class TimePrecision : std::uint8_t { kWholeSeconds, kMicroseconds };

// The finer of two precisions: a comparison draws its schedules at the finest.
inline constexpr TimePrecision finer(TimePrecision a, TimePrecision b) {
  return a == TimePrecision::kMicroseconds ? a : b;
}

// The units a second of times written at `precision`.
inline constexpr std::int64_t units_per_second(TimePrecision precision) {
  return precision == TimePrecision::kWholeSeconds ? 1 : kMicroseconds;
}

// `time` in the units of `precision` (a whole second's time divides
// exactly; others round toward minus infinity).
inline constexpr std::int64_t written_units(ExactTime time, TimePrecision precision) {
  if (precision == TimePrecision::kMicroseconds) return time;
  return time / kMicroseconds - (time % kMicroseconds < 0 ? 1 : 0);
}

}  // namespace tessivo
