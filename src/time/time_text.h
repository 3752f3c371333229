#pragma once

#include <cstdint>
#include <string>

#include "time/civil_date.h"

namespace tessivo {

// Calendar times hold for instants within this many seconds of 1970 (a
// JavaScript Date's range); past it, times are written as durations.
inline constexpr double kCalendarLimit = 8.64e12;

// `value` with at least `width` digits, zeros in front (after a '-').
std::string zero_padded(std::int64_t value, int width);

// A duration as days, hours, minutes and seconds down to `unit` (0 d, 1 h,
// 2 min, 3 s), seconds with at most `decimals` decimals; `zero` when all
// are 0.
std::string duration_text(double value, int unit, int decimals, const char* zero);

// A local time (seconds as if the zone were UTC), rounded to `decimals`.
struct LocalFields {
  CivilDate date;
  std::int64_t day;  // day number
  int hour;
  int minute;
  int second;
  std::int64_t fraction;  // in units of 10^-decimals
};

LocalFields local_fields(double local, int decimals);

// The English name of a month, 1 to 12: "Sep".
const char* month_name(int month);
// A day with its weekday: "Mon 23 Sep".
std::string day_text(const LocalFields& f);
// The time of day: "14:00", with its seconds "14:00:30" when `seconds`,
// and `decimals` decimals of them: "14:00:30.250".
std::string clock_text(const LocalFields& f, bool seconds, int decimals);

}  // namespace tessivo
