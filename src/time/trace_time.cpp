/*
 * Writes a trace's times as text, as calendar times when a start is known and as durations
 * otherwise. The single-time form is the base: the forms with seconds added call it and compare
 * its result with the plain seconds. A zone that can't be loaded is replaced by UTC, and its name
 * is kept so that the note can say so.
 */
#include "time/trace_time.h"

#include <cmath>
#include <utility>

#include "time/time_text.h"

namespace tessivo {

TraceTime::TraceTime(std::int64_t unix_start, TimeZone zone, std::string unknown_zone)
    : unix_start_(unix_start), zone_(std::move(zone)), unknown_zone_(std::move(unknown_zone)) {}

TraceTime TraceTime::of(std::optional<std::int64_t> unix_start, const std::string& zone) {
  if (!unix_start) return TraceTime();
  if (zone.empty()) return TraceTime(*unix_start, TimeZone::utc());
  if (auto known = TimeZone::load(zone)) return TraceTime(*unix_start, std::move(*known));
  return TraceTime(*unix_start, TimeZone::utc(), zone);
}

std::string TraceTime::instant(std::int64_t time) const {
  // The sum is made in double, where it can't overflow, and the limit is checked before the cast
  // back to an integer.
  const double unix_time = static_cast<double>(time) + static_cast<double>(unix_start_.value_or(0));
  if (!unix_start_ || std::fabs(unix_time) > kCalendarLimit) {
    return duration_text(static_cast<double>(time), 3, 0, "0 s");
  }
  const auto u = static_cast<std::int64_t>(unix_time);
  const LocalFields f = local_fields(static_cast<double>(u + zone_.offset(u)), 0);
  return zero_padded(f.date.year, 4) + "-" + zero_padded(f.date.month, 2) + "-" +
         zero_padded(f.date.day, 2) + " " + clock_text(f, true, 0);
}

std::string TraceTime::moment(std::int64_t time) const {
  const std::string seconds = std::to_string(time) + " s";
  const std::string text = instant(time);
  // 42 gives "42 s" both ways and stands alone; 75 gives "1 min 15 s", so "(75 s)" is added.
  return text == seconds ? text : text + " (" + seconds + ")";
}

std::string TraceTime::span(std::int64_t from, std::int64_t to) const {
  const std::string a = instant(from);
  const std::string b = instant(to);
  // Both ends must be plain seconds: 0 to 75 still gets its seconds added, for the sake of the
  // second end.
  if (a == std::to_string(from) + " s" && b == std::to_string(to) + " s") return a + " to " + b;
  return a + " to " + b + " (" + std::to_string(from) + " to " + std::to_string(to) + " s)";
}

std::string TraceTime::note() const {
  if (!unix_start_) {
    return "Times are durations from the trace's time 0: its header gives no UnixStartTime "
           "above 0.";
  }
  const std::string from = "from the trace's UnixStartTime (" + std::to_string(*unix_start_) +
                           " at time 0)";
  // This comes before the test for UTC, since the zone used in place of an unknown one is named
  // "UTC" too.
  if (!unknown_zone_.empty()) {
    return "Times are in UTC, " + from + "; the trace's time zone, " + unknown_zone_ +
           ", is not one this system knows.";
  }
  if (zone_.name() == "UTC") return "Times are in UTC, " + from + ".";
  return "Times are " + zone_.name() + " local time, " + from + ".";
}

std::string TraceTime::axis_name() const {
  return unix_start_ ? "time (" + zone_.name() + ")" : "time from 0";
}

}  // namespace tessivo
