#pragma once

#include <cstdint>

namespace tessivo {

// A date of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Days from 1970-01-01 to a date, and back (H. Hinnant's algorithms), for
// any date whose day count fits 64 bits with room to spare.
std::int64_t days_from_civil(std::int64_t year, int month, int day);
CivilDate civil_from_days(std::int64_t days);
// The day of the week of a day count: 0 Sunday to 6 Saturday.
int weekday_of_days(std::int64_t days);
// Rounds towards minus infinity, as a calendar needs.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
// Whether a year of the calendar has a February 29, and the days of a month
// (1 to 12) of a year.
bool leap_year(std::int64_t year);
int month_length(std::int64_t year, int month);

}  // namespace tessivo
