#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "time/time_zone.h"

namespace tessivo {

// How the charts write a trace's times: calendar dates and times in a zone
// when the trace's header gives its UnixStartTime, else durations from its
// time 0. The rules are at the top of time_ticks.cpp; the pages' script follows the
// same ones in src/time/time_axis.js.
class TraceTime {
 public:
  // Durations from 0.
  TraceTime() = default;
  // Calendar times: `unix_start` at the trace's time 0, in `zone`.
  // `unknown_zone` names the zone the trace gave when it could not be used,
  // for note().
  TraceTime(std::int64_t unix_start, TimeZone zone, std::string unknown_zone = "");
  // As the trace's header has it (its UnixStartTime and TimeZoneString,
  // TraceClock): calendar times when it gives a start, in `zone` when this
  // system knows that zone (TimeZone::load), else in UTC; durations
  // otherwise. An empty `zone` is UTC.
  static TraceTime of(std::optional<std::int64_t> unix_start, const std::string& zone);

  bool calendar() const { return unix_start_.has_value(); }
  const std::optional<std::int64_t>& unix_start() const { return unix_start_; }
  const TimeZone& zone() const { return zone_; }

  // A time of the trace as text: "1996-09-24 08:13:20" (local time, to the
  // second), or the duration from 0 ("20 h 49 min 29 s", "0 s").
  std::string instant(std::int64_t time) const;
  // The same with the trace's seconds, which schedules and --from and --to
  // use: "1996-09-24 08:13:20 (74969 s)", "1 min 15 s (75 s)"; a duration
  // under a minute is its seconds already: "42 s".
  std::string moment(std::int64_t time) const;
  // A span: "1996-09-23 14:00:31 to 1996-09-24 08:13:20 (0 to 74969 s)",
  // "0 s to 20 h 49 min 29 s (0 to 74969 s)", "0 s to 25 s".
  std::string span(std::int64_t from, std::int64_t to) const;
  // What the times on a chart are, as a sentence for the page.
  std::string note() const;
  // The name of a time axis: "time (Europe/Stockholm)", "time (UTC)",
  // "time from 0".
  std::string axis_name() const;

 private:
  std::optional<std::int64_t> unix_start_;
  TimeZone zone_ = TimeZone::utc();
  std::string unknown_zone_;
};

}  // namespace tessivo
