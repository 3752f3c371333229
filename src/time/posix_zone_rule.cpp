/*
 * Parses a POSIX TZ rule and tells the offset that it gives at an instant. PosixZoneRule::parse
 * drives a RuleReader, whose cursor moves through the text in the order of the grammar: name,
 * offset, then optionally a summer name, its offset and two dates. A failed read may leave the
 * cursor midway, so parse gives up at once and never retries. PosixZoneRule::offset turns the two
 * dates into instants of the year in question through rule_day and compares the time with them.
 */
#include "time/posix_zone_rule.h"

#include <algorithm>
#include <utility>

#include "time/civil_date.h"

namespace tessivo {

namespace {

// Offsets past these are no zone's: RFC 8536 bounds them to -24:59:59 and
// 25:59:59.
constexpr std::int32_t kLowestOffset = -89999;
constexpr std::int32_t kHighestOffset = 93599;
// Instants are clamped to this, so that adding an offset or a day never
// overflows (2^62 seconds: 146 billion years).
constexpr std::int64_t kFarthest = std::int64_t{1} << 62;

// Reads a POSIX TZ rule from the front of `text`.
class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool done() const { return at_ == text_.size(); }
  // Moves on only when the character matches, so callers can try optional parts one after another.
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // '\0' stands for the end of the text; the cursor stays where it is.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // A zone's abbreviation: three or more letters, or <...> of letters,
  // digits, + and -.
  bool name() {
    std::size_t length = 0;
    // The brackets don't count towards the three characters: "<+03>" has just enough.
    if (take('<')) {
      while (at_ < text_.size() && (alpha(text_[at_]) || digit(text_[at_]) ||
                                    text_[at_] == '+' || text_[at_] == '-')) {
        ++at_;
        ++length;
      }
      return length >= 3 && take('>');
    }
    while (at_ < text_.size() && alpha(text_[at_])) {
      ++at_;
      ++length;
    }
    return length >= 3;
  }

  // [+-]hh[:mm[:ss]] as seconds, hh at most `hours`.
  std::optional<std::int32_t> duration(int hours) {
    // The sign holds for the whole duration, so it is applied last: "-1:30" is -(3600 + 1800) =
    // -5400.
    const bool negative = take('-');
    if (!negative) take('+');
    // Three digits allow for the 167 hours of a change time. The limit is on the hours alone, so
    // with 24 even 24:59:59 passes.
    const auto h = number(3);
    if (!h || *h > hours) return std::nullopt;
    std::int32_t seconds = *h * 3600;
    if (take(':')) {
      const auto m = number(2);
      if (!m || *m > 59) return std::nullopt;
      seconds += *m * 60;
      if (take(':')) {
        const auto s = number(2);
        if (!s || *s > 59) return std::nullopt;
        seconds += *s;
      }
    }
    return negative ? -seconds : seconds;
  }

  // Up to `digits` decimal digits, at least one.
  std::optional<std::int32_t> number(int digits) {
    std::int32_t value = 0;
    int read = 0;
    // Digits past the limit stay unread and make a later step fail. The callers ask for three at
    // most, so the value cannot overflow.
    while (read < digits && at_ < text_.size() && digit(text_[at_])) {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++read;
    }
    if (read == 0) return std::nullopt;
    return value;
  }

  // The first letter picks the form, and a plain digit means the zero-based one. "M10.5.0" gives
  // number 10, week 5, weekday 0.
  std::optional<PosixZoneRule::Day> day() {
    PosixZoneRule::Day day;
    if (take('J')) {
      day.kind = PosixZoneRule::Day::Kind::kJulian;
      const auto n = number(3);
      if (!n || *n < 1 || *n > 365) return std::nullopt;
      day.number = *n;
    } else if (take('M')) {
      day.kind = PosixZoneRule::Day::Kind::kMonthWeek;
      const auto m = number(2);
      if (!m || *m < 1 || *m > 12 || !take('.')) return std::nullopt;
      const auto w = number(1);
      if (!w || *w < 1 || *w > 5 || !take('.')) return std::nullopt;
      const auto d = number(1);
      if (!d || *d > 6) return std::nullopt;
      day.number = *m;
      day.week = *w;
      day.weekday = *d;
    } else {
      day.kind = PosixZoneRule::Day::Kind::kZeroBased;
      const auto n = number(3);
      if (!n || *n > 365) return std::nullopt;
      day.number = *n;
    }
    return day;
  }

 private:
  static bool alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The day count of a rule's day in `year`.
std::int64_t rule_day(const PosixZoneRule::Day& day, std::int64_t year) {
  const std::int64_t january_first = days_from_civil(year, 1, 1);
  switch (day.kind) {
    case PosixZoneRule::Day::Kind::kJulian:
      // Day 60 is March 1 in every year, so from there on a leap year adds one for the February 29
      // that this form doesn't count.
      return january_first + day.number - 1 + (leap_year(year) && day.number >= 60 ? 1 : 0);
    case PosixZoneRule::Day::Kind::kZeroBased:
      return january_first + day.number;
    case PosixZoneRule::Day::Kind::kMonthWeek:
      break;
  }
  const std::int64_t first = days_from_civil(year, day.number, 1);
  // The first such weekday of the month, then whole weeks on; the loop steps back when week 5 runs
  // past the month's end. For M10.5.0 in 2024, October 1 is a Tuesday: 1 + 5 + 28 = 34, back to
  // the 27th.
  int date = 1 + (day.weekday - weekday_of_days(first) + 7) % 7 + 7 * (day.week - 1);
  while (date > month_length(year, day.number)) date -= 7;
  return first + date - 1;
}

}  // namespace

bool zone_offset_in_range(std::int64_t offset) {
  return offset >= kLowestOffset && offset <= kHighestOffset;
}

std::optional<PosixZoneRule> PosixZoneRule::parse(std::string_view text) {
  RuleReader in(text);
  PosixZoneRule rule;
  if (!in.name()) return std::nullopt;
  // POSIX offsets count west of UTC.
  const auto standard = in.duration(24);
  if (!standard || !zone_offset_in_range(-std::int64_t{*standard})) return std::nullopt;
  rule.standard = -*standard;
  // Without a summer name both offsets stay equal.
  rule.summer = rule.standard;
  if (in.done()) return rule;
  if (!in.name()) return std::nullopt;
  rule.has_summer = true;
  // Summer time is one hour ahead unless an offset follows its name: "EST5EDT" gives -18000 and
  // -14400.
  rule.summer = rule.standard + 3600;
  if (!in.done() && in.peek() != ',') {
    const auto summer = in.duration(24);
    if (!summer || !zone_offset_in_range(-std::int64_t{*summer})) return std::nullopt;
    rule.summer = -*summer;
  }
  if (in.done()) {
    // No dates: the C library's default, the United States' rule.
    rule.start = {Day::Kind::kMonthWeek, 3, 2, 0};
    rule.end = {Day::Kind::kMonthWeek, 11, 1, 0};
    return rule;
  }
  // Pointers into the rule let one loop fill both changes; the start comes first in the text.
  // Without a '/' a time keeps its default of 7200, which is 02:00.
  const std::pair<Day*, std::int32_t*> changes[] = {{&rule.start, &rule.start_time},
                                                    {&rule.end, &rule.end_time}};
  for (const auto& [day, time] : changes) {
    if (!in.take(',')) return std::nullopt;
    const auto read = in.day();
    if (!read) return std::nullopt;
    *day = *read;
    if (in.take('/')) {
      const auto at = in.duration(167);  // RFC 8536 allows -167 to 167 hours
      if (!at) return std::nullopt;
      *time = *at;
    }
  }
  // Text left over after a complete rule refuses the whole of it.
  if (!in.done()) return std::nullopt;
  return rule;
}

std::int32_t PosixZoneRule::offset(std::int64_t unix_time) const {
  if (!has_summer) return standard;
  unix_time = std::clamp(unix_time, -kFarthest, kFarthest);
  // The year is taken in local standard time, since around New Year it can differ from the UTC
  // year.
  const std::int64_t year = civil_from_days(floor_div(unix_time + standard, 86400)).year;
  // Each change is given in the local time in force before it, so the start subtracts the standard
  // offset and the end the summer one. With "CET-1CEST,M3.5.0,M10.5.0/3" both fall at 01:00 UTC:
  // 02:00 less one hour, 03:00 less two.
  const std::int64_t starts = rule_day(start, year) * 86400 + start_time - standard;
  const std::int64_t ends = rule_day(end, year) * 86400 + end_time - summer;
  // Summer time within one year, or, south of the equator, across its end.
  const bool in_summer = starts < ends ? unix_time >= starts && unix_time < ends
                                       : !(unix_time >= ends && unix_time < starts);
  // The start instant already has summer time and the end instant standard time. If the two
  // coincide, summer time holds all year.
  return in_summer ? summer : standard;
}

}  // namespace tessivo
