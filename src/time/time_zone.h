#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A rule of POSIX TZ form, the footer of a TZif file: "CET-1CEST,M3.5.0,M10.5.0/3"
// (standard time one hour east of UTC; summer time from the last Sunday of
// March at 02:00 to the last Sunday of October at 03:00 local time).
struct PosixZoneRule {
  // A day of the year: Jn (1 to 365, February 29 never counted), n (0 to
  // 365) or Mm.w.d (day d, 0 Sunday, of week w, 5 the last, of month m).
  struct Day {
    enum class Kind : std::uint8_t { kJulian, kZeroBased, kMonthWeek } kind = Kind::kMonthWeek;
    int number = 0;  // n, or m
    int week = 1;
    int weekday = 0;
  };
  std::int32_t standard = 0;  // offsets east of UTC, in seconds
  std::int32_t summer = 0;
  bool has_summer = false;
  Day start;  // summer time from start + start_time, local standard time,
  Day end;    // to end + end_time, local summer time
  std::int32_t start_time = 7200;
  std::int32_t end_time = 7200;

  // Reads a whole rule; nothing when it is not one (or an offset lies past
  // 25 hours).
  static std::optional<PosixZoneRule> parse(std::string_view text);
  std::int32_t offset(std::int64_t unix_time) const;
};

// A time zone of the tz database: its offset from UTC at any instant, read
// from its TZif file (RFC 8536: the transitions, then the footer's rule for
// the instants after the last one). The charts take this, rather than the C
// library's localtime under a changed TZ, so that nothing global changes
// while other threads run.
class TimeZone {
 public:
  static TimeZone utc();
  // The zone named `name` (valid_zone_name(), task_file/header.h) in the
  // folder TZDIR, else /usr/share/zoneinfo: nothing when the name is not
  // valid, or no readable TZif file holds it.
  static std::optional<TimeZone> load(std::string_view name);
  // The zone of the bytes of a TZif file (version 1 to 4); nothing when they
  // are not one, hold leap seconds (the "right/" zones), or an offset lies
  // past 25 hours. Each instant's offset is then settled; no input makes
  // offset() fail.
  static std::optional<TimeZone> from_tzif(std::string name, std::string_view bytes);
  // The zone of a POSIX TZ rule alone, as from_tzif() with no transitions.
  static std::optional<TimeZone> from_rule(std::string name, std::string_view rule);

  const std::string& name() const { return name_; }
  // The offset east of UTC, in seconds, at the instant `unix_time`
  // (seconds since 1970-01-01 00:00 UTC, leap seconds not counted).
  std::int32_t offset(std::int64_t unix_time) const;

 private:
  explicit TimeZone(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::int32_t first_offset_ = 0;          // before the first transition
  std::vector<std::int64_t> transitions_;  // ascending
  std::vector<std::int32_t> offsets_;      // from each transition on
  std::optional<PosixZoneRule> rule_;      // after the last transition, when given
};

}  // namespace tessivo
