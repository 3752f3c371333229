#include "time/time_zone.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "task_file/header.h"

namespace tessivo {

namespace {

// Offsets past these are no zone's: RFC 8536 bounds them to -24:59:59 and
// 25:59:59.
constexpr std::int32_t kLowestOffset = -89999;
constexpr std::int32_t kHighestOffset = 93599;
// A TZif file is a few kilobytes; past this it is no zone file.
constexpr std::size_t kLargestFile = 1 << 20;
// Instants are clamped to this, so that adding an offset or a day never
// overflows (2^62 seconds: 146 billion years).
constexpr std::int64_t kFarthest = std::int64_t{1} << 62;

bool leap_year(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(std::int64_t year, int month) {
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kLengths[month - 1];
}

// Reads a POSIX TZ rule from the front of `text`.
class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool done() const { return at_ == text_.size(); }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // A zone's abbreviation: three or more letters, or <...> of letters,
  // digits, + and -.
  bool name() {
    std::size_t length = 0;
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
    const bool negative = take('-');
    if (!negative) take('+');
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
    while (read < digits && at_ < text_.size() && digit(text_[at_])) {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++read;
    }
    if (read == 0) return std::nullopt;
    return value;
  }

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

bool offset_in_range(std::int64_t offset) {
  return offset >= kLowestOffset && offset <= kHighestOffset;
}

// The day count of a rule's day in `year`.
std::int64_t rule_day(const PosixZoneRule::Day& day, std::int64_t year) {
  const std::int64_t january_first = days_from_civil(year, 1, 1);
  switch (day.kind) {
    case PosixZoneRule::Day::Kind::kJulian:
      return january_first + day.number - 1 + (leap_year(year) && day.number >= 60 ? 1 : 0);
    case PosixZoneRule::Day::Kind::kZeroBased:
      return january_first + day.number;
    case PosixZoneRule::Day::Kind::kMonthWeek:
      break;
  }
  const std::int64_t first = days_from_civil(year, day.number, 1);
  int date = 1 + (day.weekday - weekday_of_days(first) + 7) % 7 + 7 * (day.week - 1);
  while (date > month_length(year, day.number)) date -= 7;
  return first + date - 1;
}

}  // namespace

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 +
                                  day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int weekday_of_days(std::int64_t days) {
  return static_cast<int>(days - floor_div(days + 4, 7) * 7 + 4);  // 1970-01-01 was a Thursday
}

std::optional<PosixZoneRule> PosixZoneRule::parse(std::string_view text) {
  RuleReader in(text);
  PosixZoneRule rule;
  if (!in.name()) return std::nullopt;
  // POSIX offsets count west of UTC.
  const auto standard = in.duration(24);
  if (!standard || !offset_in_range(-std::int64_t{*standard})) return std::nullopt;
  rule.standard = -*standard;
  rule.summer = rule.standard;
  if (in.done()) return rule;
  if (!in.name()) return std::nullopt;
  rule.has_summer = true;
  rule.summer = rule.standard + 3600;
  if (!in.done() && in.peek() != ',') {
    const auto summer = in.duration(24);
    if (!summer || !offset_in_range(-std::int64_t{*summer})) return std::nullopt;
    rule.summer = -*summer;
  }
  if (in.done()) {
    // No dates: the C library's default, the United States' rule.
    rule.start = {Day::Kind::kMonthWeek, 3, 2, 0};
    rule.end = {Day::Kind::kMonthWeek, 11, 1, 0};
    return rule;
  }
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
  if (!in.done()) return std::nullopt;
  return rule;
}

std::int32_t PosixZoneRule::offset(std::int64_t unix_time) const {
  if (!has_summer) return standard;
  unix_time = std::clamp(unix_time, -kFarthest, kFarthest);
  const std::int64_t year = civil_from_days(floor_div(unix_time + standard, 86400)).year;
  const std::int64_t starts = rule_day(start, year) * 86400 + start_time - standard;
  const std::int64_t ends = rule_day(end, year) * 86400 + end_time - summer;
  // Summer time within one year, or, south of the equator, across its end.
  const bool in_summer = starts < ends ? unix_time >= starts && unix_time < ends
                                       : !(unix_time >= ends && unix_time < starts);
  return in_summer ? summer : standard;
}

TimeZone TimeZone::utc() { return TimeZone("UTC"); }

std::optional<TimeZone> TimeZone::load(std::string_view name) {
  if (!valid_zone_name(name)) return std::nullopt;
  const char* folder = std::getenv("TZDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
  path += '/';
  path += name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char block[4096];
  while (bytes.size() <= kLargestFile && in.read(block, sizeof block).gcount() > 0) {
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > kLargestFile) return std::nullopt;
  return from_tzif(std::string(name), bytes);
}

std::optional<TimeZone> TimeZone::from_tzif(std::string name, std::string_view bytes) {
  struct Counts {
    std::uint64_t utc_flags, standard_flags, leaps, times, types, characters;
  };
  const auto u32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return value;
  };
  const auto i64 = [&](std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return static_cast<std::int64_t>(value);
  };
  // A header: "TZif", the version, 15 bytes unused, six counts.
  const auto header = [&](std::size_t at, Counts& counts) {
    if (bytes.size() < at + 44 || bytes.substr(at, 4) != "TZif") return false;
    counts = {u32(at + 20), u32(at + 24), u32(at + 28), u32(at + 32), u32(at + 36), u32(at + 40)};
    return true;
  };
  const auto block_size = [](const Counts& c, std::uint64_t time_size) {
    return c.times * (time_size + 1) + c.types * 6 + c.characters + c.leaps * (time_size + 4) +
           c.standard_flags + c.utc_flags;
  };

  Counts counts{};
  if (!header(0, counts)) return std::nullopt;
  const char version = bytes[4];
  std::size_t at = 44;
  std::uint64_t time_size = 4;
  if (version != '\0') {
    // Version 2 on: the same data again with 64-bit times, then the footer.
    if (version < '2' || version > '4') return std::nullopt;
    const std::uint64_t skip = block_size(counts, 4);
    if (skip > bytes.size() - at) return std::nullopt;
    at += static_cast<std::size_t>(skip);
    if (!header(at, counts)) return std::nullopt;
    at += 44;
    time_size = 8;
  }
  const std::uint64_t size = block_size(counts, time_size);
  if (size > bytes.size() - at || counts.types == 0 || counts.leaps != 0) return std::nullopt;

  TimeZone zone(std::move(name));
  const std::size_t times = static_cast<std::size_t>(counts.times);
  const std::size_t indices = at + times * time_size;
  const std::size_t types = indices + times;
  auto type_offset = [&](std::size_t type) -> std::optional<std::int32_t> {
    const auto offset = static_cast<std::int32_t>(u32(types + 6 * type));
    if (!offset_in_range(offset)) return std::nullopt;
    return offset;
  };
  for (std::size_t k = 0; k < counts.types; ++k) {
    if (!type_offset(k)) return std::nullopt;
  }
  zone.first_offset_ = *type_offset(0);
  zone.transitions_.reserve(times);
  zone.offsets_.reserve(times);
  for (std::size_t k = 0; k < times; ++k) {
    const std::int64_t time =
        time_size == 8 ? i64(at + 8 * k) : static_cast<std::int32_t>(u32(at + 4 * k));
    const auto type = static_cast<unsigned char>(bytes[indices + k]);
    if (type >= counts.types) return std::nullopt;
    if (!zone.transitions_.empty() && time <= zone.transitions_.back()) return std::nullopt;
    zone.transitions_.push_back(time);
    zone.offsets_.push_back(*type_offset(type));
  }

  if (time_size == 8) {
    // The footer: a line of its own holding the rule, which may be empty.
    const std::string_view footer = bytes.substr(at + static_cast<std::size_t>(size));
    if (footer.empty() || footer.front() != '\n') return std::nullopt;
    const std::size_t end = footer.find('\n', 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view rule = footer.substr(1, end - 1);
    if (!rule.empty()) {
      zone.rule_ = PosixZoneRule::parse(rule);
      if (!zone.rule_) return std::nullopt;
    }
  }
  return zone;
}

std::optional<TimeZone> TimeZone::from_rule(std::string name, std::string_view rule) {
  const auto parsed = PosixZoneRule::parse(rule);
  if (!parsed) return std::nullopt;
  TimeZone zone(std::move(name));
  zone.first_offset_ = parsed->standard;
  zone.rule_ = parsed;
  return zone;
}

std::int32_t TimeZone::offset(std::int64_t unix_time) const {
  if (transitions_.empty() || unix_time >= transitions_.back()) {
    if (rule_) return rule_->offset(unix_time);
    return transitions_.empty() ? first_offset_ : offsets_.back();
  }
  const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), unix_time);
  if (after == transitions_.begin()) return first_offset_;
  return offsets_[static_cast<std::size_t>(after - transitions_.begin() - 1)];
}

}  // namespace tessivo
