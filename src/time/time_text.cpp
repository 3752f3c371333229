// The parts of the texts of times, by the rules at the top of
// time_ticks.cpp: durations, dates and times of day.
#include "time/time_text.h"

#include <array>
#include <cmath>

namespace tessivo {

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first to match the 0 to 6 of weekday_of_days.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The cast drops any fraction, so callers pass values that are already whole.
std::string integer(double value) { return std::to_string(static_cast<std::int64_t>(value)); }

}  // namespace

// The width counts digits without the sign: -5 at width 2 is "-05". Longer numbers are left as
// they are.
std::string zero_padded(std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// `unit` is the finest part shown: 0 days, 1 hours, 2 minutes, 3 seconds. Finer parts are dropped,
// not rounded, so 5400 s with unit 1 reads "1 h".
std::string duration_text(double value, int unit, int decimals, const char* zero) {
  const double scale = std::pow(10.0, decimals);
  // Rounding comes before the split so that it carries into the larger parts: 59.96 at one decimal
  // becomes 600 tenths, hence "1 min" and not "60 s". The sign is put back at the end.
  const double scaled = std::round(std::fabs(value) * scale);
  const double whole = std::floor(scaled / scale);
  const double fraction = scaled - whole * scale;  // in units of 10^-decimals
  const double days = std::floor(whole / 86400);
  const double rest = whole - days * 86400;
  const double hours = std::floor(rest / 3600);
  const double minutes = std::floor((rest - hours * 3600) / 60);
  const double seconds = rest - hours * 3600 - minutes * 60;
  std::string text;
  const auto part = [&](const std::string& number, const char* name) {
    if (!text.empty()) text += ' ';
    text += number + ' ' + name;
  };
  if (days > 0) part(integer(days), "d");
  if (unit >= 1 && hours > 0) part(integer(hours), "h");
  if (unit >= 2 && minutes > 0) part(integer(minutes), "min");
  if (unit >= 3 && (seconds > 0 || fraction > 0)) {
    std::string number = integer(seconds);
    if (fraction > 0) {
      // Padding restores the leading zeros: 5 hundredths are "05". A fraction above 0 has a
      // nonzero digit, which stops the trimming loop.
      std::string digits = zero_padded(static_cast<std::int64_t>(fraction), decimals);
      while (digits.back() == '0') digits.pop_back();
      number += '.' + digits;
    }
    part(number, "s");
  }
  // Also taken when a value rounds to nothing or is smaller than the finest part shown, and then
  // no minus sign appears.
  if (text.empty()) return zero;
  return (value < 0 ? "-" : "") + text;
}

LocalFields local_fields(double local, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(local * scale);
  // Floors instead of truncating, so that the fraction and the time of day stay nonnegative before
  // 1970: -0.5 at one decimal is second -1 and 5 tenths, which is 23:59:59.5 on day -1.
  const double whole = std::floor(scaled / scale);
  LocalFields fields{};
  const auto seconds = static_cast<std::int64_t>(whole);
  fields.fraction = static_cast<std::int64_t>(scaled - whole * scale);
  fields.day = floor_div(seconds, 86400);
  const std::int64_t of_day = seconds - fields.day * 86400;
  fields.date = civil_from_days(fields.day);
  fields.hour = static_cast<int>(of_day / 3600);
  fields.minute = static_cast<int>(of_day / 60 % 60);
  fields.second = static_cast<int>(of_day % 60);
  return fields;
}

const char* month_name(int month) { return kMonths[static_cast<std::size_t>(month - 1)]; }

// The weekday comes from the day count and the rest from the date, so both must describe the same
// day, as local_fields sets them.
std::string day_text(const LocalFields& f) {
  return std::string(kWeekdays[static_cast<std::size_t>(weekday_of_days(f.day))]) + " " +
         std::to_string(f.date.day) + " " + kMonths[static_cast<std::size_t>(f.date.month - 1)];
}

// `decimals` must be the number given to local_fields, because the fraction is counted in that
// unit: 5 is ".5" at one decimal but ".05" at two.
std::string clock_text(const LocalFields& f, bool seconds, int decimals) {
  std::string text = zero_padded(f.hour, 2);
  text += ':';
  text += zero_padded(f.minute, 2);
  if (seconds) {
    text += ':';
    text += zero_padded(f.second, 2);
  }
  if (decimals > 0) {
    text += '.';
    text += zero_padded(f.fraction, decimals);
  }
  return text;
}

}  // namespace tessivo
