#pragma once

#include <cstdint>
#include <string>

#include "io/fixed_point.h"

namespace tessivo {

// A time or a duration of a check, exact to the microsecond: every time an
// audit, its metrics, its tables and its chart hold, whatever the format it
// was read from. tessivo's own lines and SWF records give whole seconds,
// converted once where they are read; a Batsim jobs.csv or workload gives
// decimals, read exactly (parse_seconds).
using ExactTime = std::int64_t;

inline constexpr ExactTime exact_seconds(std::int64_t seconds) { return seconds * kMicroseconds; }

// Whether `time` is a whole second.
inline constexpr bool is_whole_second(ExactTime time) { return time % kMicroseconds == 0; }

// A time in seconds as a double: exact for a whole second, correctly
// rounded for any time below 2^53 microseconds (285 years).
inline double to_seconds(ExactTime time) {
  return static_cast<double>(time) / static_cast<double>(kMicroseconds);
}

// A time in seconds as the documents write it, exactly: "4.709164", "10.5",
// "3".
inline std::string seconds_text(ExactTime time) { return fixed_point_text(time, kMicroseconds); }

// A time known to be a whole second (from tessivo's own lines, an SWF
// record), in seconds, as their messages and the occupancy hold it.
inline constexpr std::int64_t whole_seconds(ExactTime time) { return time / kMicroseconds; }

// a / b (b above 0) rounded toward minus infinity, or with `up` toward plus
// infinity.
inline constexpr std::int64_t divide_rounding(std::int64_t a, std::int64_t b, bool up = false) {
  const std::int64_t quotient = a / b - (a % b < 0 ? 1 : 0);
  return up && quotient * b != a ? quotient + 1 : quotient;
}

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
  return divide_rounding(time, kMicroseconds / units_per_second(precision));
}

}  // namespace tessivo
