#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessivo {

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

// Whether an offset from UTC, in seconds, can be a zone's: RFC 8536 bounds
// offsets to -24:59:59 and 25:59:59.
bool zone_offset_in_range(std::int64_t offset);

}  // namespace tessivo
