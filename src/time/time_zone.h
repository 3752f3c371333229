#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "time/posix_zone_rule.h"

namespace tessivo {

// A time zone of the tz database: its offset from UTC at any instant, read
// from its TZif file (RFC 8536: the transitions, then the footer's rule for
// the instants after the last one). The charts take this, rather than the C
// library's localtime under a changed TZ, so that nothing global changes
// while other threads run.
class TimeZone {
 public:
  static TimeZone utc();
  // The zone named `name` (a tz database name: Europe/Stockholm) in the
  // folder TZDIR, else /usr/share/zoneinfo: nothing when the name would
  // lead out of that folder (a part "..", a leading '/'), or no readable
  // TZif file holds it.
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
