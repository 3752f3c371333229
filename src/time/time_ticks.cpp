// The rules of the charts' times. src/time/time_axis.js implements the same
// rules for the pages' script, and both are tested on one table of cases,
// tests/time_ticks_cases.txt (tests/time_ticks_test.cpp and
// tests/time_axis_test.js): a change here is a change there.
//
// A time t of the trace (its seconds, as in the schedule) is the instant
// u = start + t, start being the trace's UnixStartTime. Without a start,
// times are durations from the trace's time 0.
//
// Local time is L = u + offset(u), the zone's offset east of UTC at the
// second floor(u) (here from the zone's TZif file, in the page from
// Intl.DateTimeFormat). A local time L turns back into an instant with the
// offsets a day before and a day after it, `before` = offset(L - 86400) and
// `after` = offset(L + 86400): the earlier of L - before and L - after that
// has its own offset (the first of a repeated hour); when neither has, L
// lies in a gap, and it is L - before (a midnight at the start of the gap
// becomes the first instant after it).
//
// Calendar times hold for instants within 8.64e12 s of 1970 (a JavaScript
// Date's range); a span reaching past that has the ticks and texts of
// durations.
//
// Ticks over [low, high] for about `count` of them: the step is the first
// of this list whose length (nominal for months and years) is at least
// (high - low) / count, and at least 1 s when whole:
//   0.001, 0.002, 0.005, 0.01, ..., 0.5 s; 1, 2, 5, 10, 15, 30 s;
//   1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; then
//   durations: 1, 2, 5, 10, 20, 50, ... d;
//   dates: 1, 2 d; 1, 2 weeks; 1, 2, 3, 6 months (30 d each); 1, 2, 5, 10,
//   20, 50, ... years (365 d each).
// Durations: a tick at every multiple of the step.
// Dates, steps under a day: the instants whose local time is a multiple of
// the step from local midnight. From u = low on: with the offset at u, c is
// the first such instant at or after u; when the offset at c differs, the
// offset changed on the way: u moves to the change (found by halving, to
// the second) and c is sought again; else c is a tick, and the search goes
// on from c plus half a step. Across a change of offset the local times
// stay round: 00:00, 06:00, 12:00 local, 5 or 7 hours apart.
// Dates, steps of days and more: local midnight (turned into an instant as
// above) of the days whose day number (days from 1970-01-01 in the local
// calendar) is a multiple of the step's days; of the Mondays whose week
// number (weeks from Monday 1970-01-05) is a multiple of the step's weeks;
// of the first day of the months whose number (months from January 1970)
// is a multiple of the step's months; of January 1 of the years that are
// multiples of the step.
// At most 10 count + 100 candidates are looked at.
//
// Labels. Durations: days, hours, minutes and seconds, largest first, down
// to the step's unit (d for steps of days, h of hours, min of minutes, else
// s), parts of zero left out, seconds with the step's decimals without
// trailing zeros: "1 d 6 h", "1 min 15 s", "2.5 s"; 0 is "0"; a negative
// one begins with "-". Dates, by the step: under a second "14:00:30.250"
// (the step's decimals), seconds "14:00:30", minutes and hours "14:00",
// each with the date below it ("Mon 23 Sep 1996") at the first tick and,
// without the year unless it changed, at each tick whose date differs from
// the tick's before; days and weeks "Mon 23 Sep", months "Sep", each with
// the year below it at the first tick and where the year changes; years
// "1997". Names are English, whatever the reader's language.
//
// One time as text (TraceTime, time_text.cpp): a date "1996-09-24
// 08:13:20" (local, to the second), a duration down to seconds ("20 h 49
// min 29 s", "0 s").
#include "time/time_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "time/civil_date.h"
#include "time/time_text.h"

namespace tessivo {

namespace {

enum class StepKind : std::uint8_t { kFixed, kDays, kWeeks, kMonths, kYears };

struct Step {
  StepKind kind;
  double seconds;   // the step, nominal for months and years
  double multiple;  // of days, weeks, months or years
  int decimals;     // of the seconds, under a second
};

// The steps under a day, in seconds, and their decimals.
constexpr std::array<std::pair<double, int>, 26> kFixedSteps = {{
    {0.001, 3}, {0.002, 3}, {0.005, 3}, {0.01, 2}, {0.02, 2}, {0.05, 2}, {0.1, 1}, {0.2, 1},
    {0.5, 1}, {1, 0}, {2, 0}, {5, 0}, {10, 0}, {15, 0}, {30, 0}, {60, 0}, {120, 0}, {300, 0},
    {600, 0}, {900, 0}, {1800, 0}, {3600, 0}, {7200, 0}, {10800, 0}, {21600, 0}, {43200, 0},
}};

// 1, 2, 5, 10, 20, 50, ...: the k-th of them, from 0.
double one_two_five(int k) {
  constexpr double kFactors[] = {1, 2, 5};
  return kFactors[k % 3] * std::pow(10.0, k / 3);
}

Step choose_step(bool calendar, double rough, bool whole) {
  if (whole && rough < 1) rough = 1;
  for (const auto& [seconds, decimals] : kFixedSteps) {
    if (seconds >= rough) return {StepKind::kFixed, seconds, 1, decimals};
  }
  if (!calendar) {
    for (int k = 0;; ++k) {
      const double days = one_two_five(k);
      if (86400 * days >= rough || days >= 1e15) return {StepKind::kDays, 86400 * days, days, 0};
    }
  }
  constexpr Step kDates[] = {
      {StepKind::kDays, 86400, 1, 0},       {StepKind::kDays, 172800, 2, 0},
      {StepKind::kWeeks, 604800, 1, 0},     {StepKind::kWeeks, 1209600, 2, 0},
      {StepKind::kMonths, 2592000, 1, 0},   {StepKind::kMonths, 5184000, 2, 0},
      {StepKind::kMonths, 7776000, 3, 0},   {StepKind::kMonths, 15552000, 6, 0}};
  for (const Step& step : kDates) {
    if (step.seconds >= rough) return step;
  }
  for (int k = 0;; ++k) {
    const double years = one_two_five(k);
    if (31536000 * years >= rough || years >= 1e6) {
      return {StepKind::kYears, 31536000 * years, years, 0};
    }
  }
}

// The unit of a duration step: 0 d, 1 h, 2 min, 3 s.
int duration_unit(const Step& step) {
  if (step.seconds >= 86400) return 0;
  if (step.seconds >= 3600) return 1;
  if (step.seconds >= 60) return 2;
  return 3;
}

// The zone's offset at an instant given in seconds, maybe with a fraction.
std::int64_t offset_at(const TimeZone& zone, double instant) {
  return zone.offset(static_cast<std::int64_t>(std::floor(instant)));
}

// The instant of a local time (see the rules above).
std::int64_t from_local(const TimeZone& zone, std::int64_t local) {
  const std::int64_t before = zone.offset(local - 86400);
  const std::int64_t after = zone.offset(local + 86400);
  const std::int64_t early = local - before;
  const std::int64_t late = local - after;
  const bool early_holds = zone.offset(early) == before;
  const bool late_holds = zone.offset(late) == after;
  if (early_holds && late_holds) return std::min(early, late);
  if (late_holds) return late;
  return early;
}

// The first second from which the offset is no longer `offset`, in
// (low, high], the offset at low being `offset` and at high another.
std::int64_t offset_change(const TimeZone& zone, std::int64_t low, std::int64_t high,
                           std::int64_t offset) {
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    if (zone.offset(middle) == offset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return high;
}

std::vector<TimeTick> duration_ticks(double low, double high, int count, bool whole) {
  const Step step = choose_step(false, (high - low) / count, whole);
  std::vector<TimeTick> ticks;
  const double last = std::floor(high / step.seconds);
  const std::size_t most = 10u * static_cast<std::size_t>(count) + 100;
  for (double k = std::ceil(low / step.seconds); k <= last && ticks.size() < most; ++k) {
    const double value = k * step.seconds;
    ticks.push_back({value, duration_text(value, duration_unit(step), step.decimals, "0"), ""});
  }
  return ticks;
}

}  // namespace

std::vector<TimeTick> time_ticks(const TraceTime& clock, double low, double high, int count,
                                 bool whole) {
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high) || count < 1) return {};
  const double start = static_cast<double>(clock.unix_start().value_or(0));
  const double u_low = low + start;
  const double u_high = high + start;
  if (!clock.calendar() || std::fabs(u_low) > kCalendarLimit ||
      std::fabs(u_high) > kCalendarLimit) {
    return duration_ticks(low, high, count, whole);
  }
  const TimeZone& zone = clock.zone();
  const Step step = choose_step(true, (high - low) / count, whole);
  const int guard = 10 * count + 100;

  // The instants of the ticks.
  std::vector<double> instants;
  if (step.kind == StepKind::kFixed) {
    double u = u_low;
    for (int looked = 0; looked < guard; ++looked) {
      const std::int64_t offset = offset_at(zone, u);
      const auto shift = static_cast<double>(offset);
      const double c = std::ceil((u + shift) / step.seconds) * step.seconds - shift;
      if (c > u_high) break;
      if (offset_at(zone, c) != offset) {
        u = static_cast<double>(offset_change(zone, static_cast<std::int64_t>(std::floor(u)),
                                              static_cast<std::int64_t>(std::floor(c)), offset));
        continue;
      }
      instants.push_back(c);
      u = c + step.seconds / 2;
    }
  } else {
    const auto first = static_cast<std::int64_t>(std::floor(u_low));
    const std::int64_t low_day = floor_div(first + zone.offset(first), 86400);
    const CivilDate low_date = civil_from_days(low_day);
    const auto multiple = static_cast<std::int64_t>(step.multiple);
    // The k-th candidate day, from 0.
    std::int64_t base = 0;
    switch (step.kind) {
      case StepKind::kDays:
        base = floor_div(low_day, multiple) * multiple;
        break;
      case StepKind::kWeeks:  // from Monday 1970-01-05, day 4
        base = 4 + floor_div(floor_div(low_day - 4, 7), multiple) * multiple * 7;
        break;
      case StepKind::kMonths:
        base = floor_div(low_date.year * 12 + low_date.month - 1, multiple) * multiple;
        break;
      default:
        base = floor_div(low_date.year, multiple) * multiple;
        break;
    }
    for (std::int64_t k = 0; k < guard; ++k) {
      std::int64_t day = 0;
      switch (step.kind) {
        case StepKind::kDays:
          day = base + k * multiple;
          break;
        case StepKind::kWeeks:
          day = base + k * multiple * 7;
          break;
        case StepKind::kMonths: {
          const std::int64_t month = base + k * multiple;
          const std::int64_t year = floor_div(month, 12);
          day = days_from_civil(year, static_cast<int>(month - year * 12 + 1), 1);
          break;
        }
        default:
          day = days_from_civil(base + k * multiple, 1, 1);
          break;
      }
      const auto c = static_cast<double>(from_local(zone, day * 86400));
      if (c > u_high) break;
      if (c >= u_low) instants.push_back(c);
    }
  }

  // Their labels.
  std::vector<TimeTick> ticks;
  std::optional<LocalFields> previous;
  const int decimals = step.kind == StepKind::kFixed ? step.decimals : 0;
  for (const double c : instants) {
    const LocalFields f = local_fields(c + static_cast<double>(offset_at(zone, c)), decimals);
    TimeTick tick{c - start, "", ""};
    const bool new_year = !previous || previous->date.year != f.date.year;
    switch (step.kind) {
      case StepKind::kFixed:
        tick.label = clock_text(f, step.seconds < 60, decimals);
        if (!previous || previous->day != f.day) {
          tick.context = day_text(f);
          if (new_year) {
            tick.context += ' ';
            tick.context += zero_padded(f.date.year, 4);
          }
        }
        break;
      case StepKind::kDays:
      case StepKind::kWeeks:
        tick.label = day_text(f);
        if (new_year) tick.context = zero_padded(f.date.year, 4);
        break;
      case StepKind::kMonths:
        tick.label = month_name(f.date.month);
        if (new_year) tick.context = zero_padded(f.date.year, 4);
        break;
      case StepKind::kYears:
        tick.label = zero_padded(f.date.year, 4);
        break;
    }
    ticks.push_back(std::move(tick));
    previous = f;
  }
  return ticks;
}

}  // namespace tessivo
