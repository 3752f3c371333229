#include "io/fixed_point.h"

namespace tessivo {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FixedPoint parse_seconds(std::string_view text, bool exponent) {
  FixedPoint out;
  std::size_t p = 0;
  const std::size_t end = text.size();
  bool negative = false;
  if (p < end && (text[p] == '-' || text[p] == '+')) {
    negative = text[p] == '-';
    ++p;
  }
  // The number is digits × 10^power: its significant digits (past the
  // leading zeros) in `digits`, and the power of ten of the last of them.
  std::string_view whole;
  std::string_view fraction;
  const std::size_t whole_start = p;
  while (p < end && is_digit(text[p])) ++p;
  whole = text.substr(whole_start, p - whole_start);
  if (p < end && text[p] == '.') {
    const std::size_t fraction_start = ++p;
    while (p < end && is_digit(text[p])) ++p;
    fraction = text.substr(fraction_start, p - fraction_start);
  }
  if (whole.empty() && fraction.empty()) return out;
  std::int64_t power = 0;
  if (exponent && p < end && (text[p] == 'e' || text[p] == 'E')) {
    ++p;
    bool negative_power = false;
    if (p < end && (text[p] == '-' || text[p] == '+')) {
      negative_power = text[p] == '-';
      ++p;
    }
    if (p == end || !is_digit(text[p])) return out;
    while (p < end && is_digit(text[p])) {
      if (power < 100'000) power = power * 10 + (text[p] - '0');
      ++p;
    }
    if (negative_power) power = -power;
  }
  if (p != end) return out;

  std::string digits;
  digits.reserve(whole.size() + fraction.size());
  digits.append(whole);
  digits.append(fraction);
  const std::size_t first = digits.find_first_not_of('0');
  out.status = FixedPointStatus::kOk;
  if (first == std::string::npos) return out;  // zero
  digits.erase(0, first);
  // In microseconds the last digit stands at 10^(power - fraction + 6).
  const std::int64_t place = power - static_cast<std::int64_t>(fraction.size()) + 6;
  const auto count = static_cast<std::int64_t>(digits.size());
  // A number of at least 10^19 microseconds is out of range, whatever its digits.
  if (count + place > 19) {
    out.status = FixedPointStatus::kOutOfRange;
    return out;
  }
  unsigned __int128 value = 0;
  if (place >= 0) {
    for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    for (std::int64_t k = 0; k < place; ++k) value *= 10;
  } else {
    // Rounded to the nearest microsecond, a half away from zero: only the
    // first digit dropped decides.
    const std::int64_t kept = count + place;  // digits left of the microseconds' point
    for (std::int64_t k = 0; k < kept; ++k) value = value * 10 + static_cast<unsigned>(digits[k] - '0');
    if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5') ++value;
  }
  if (value > static_cast<unsigned __int128>(kFarthestMicroseconds)) {
    out.status = FixedPointStatus::kOutOfRange;
    return out;
  }
  const auto magnitude = static_cast<std::int64_t>(value);
  out.microseconds = negative ? -magnitude : magnitude;
  return out;
}

std::string fixed_point_text(__int128 value, std::int64_t scale) {
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value)
                                         : static_cast<unsigned __int128>(value);
  std::size_t places = 0;
  for (std::int64_t s = scale; s > 1; s /= 10) ++places;
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (digits.size() <= places) digits.append(places + 1 - digits.size(), '0');
  // The digits were written from the last; the fraction's trailing zeros
  // are its first ones here.
  std::size_t dropped = 0;
  while (dropped < places && digits[dropped] == '0') ++dropped;
  std::string text = negative ? "-" : "";
  for (std::size_t k = digits.size(); k-- > places;) text += digits[k];
  if (dropped < places) {
    text += '.';
    for (std::size_t k = places; k-- > dropped;) text += digits[k];
  }
  return text;
}

}  // namespace tessivo
