#pragma once

#include <cstdint>

namespace tessivo {

// Outcome of reading one decimal number from text.
enum class DecimalStatus : std::uint8_t {
  kNone,        // no number starts here: no digit, or a sign not followed by a digit
  kOk,          // a number in the 32-bit signed range
  kOutOfRange,  // a well-formed number outside the 32-bit signed range
};

struct Decimal {
  DecimalStatus status;
  std::int32_t value;  // meaningful only for kOk
  const char* end;     // first character after the digits (== begin for kNone)
};

// Reads an optional sign directly followed by decimal digits at `p`, stopping at
// the first character that is not a digit. Leading white space is the caller's
// business: every reader of this project skips its own kind of separator.
// All digits are consumed even when the value does not fit, so that `end` is
// always the end of the number as written.
[[gnu::always_inline]] inline Decimal parse_decimal(const char* p, const char* end) {
  const char* const begin = p;
  bool negative = false;
  if (p == end) return {DecimalStatus::kNone, 0, begin};
  if (static_cast<unsigned char>(*p - '0') > 9) {  // a sign, or no number at all
    negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (p == end || static_cast<unsigned char>(*p - '0') > 9) {
      return {DecimalStatus::kNone, 0, begin};
    }
  }
  const char* const digits = p;
  std::uint64_t value = static_cast<unsigned>(*p - '0');
  ++p;
  while (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
    value = value * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  if (p - digits > 9) {
    // Nine digits always fit; past its leading zeros a number of more than
    // ten digits never does (and may have wrapped the accumulator).
    const char* significant = digits;
    while (significant != p && *significant == '0') ++significant;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    if (p - significant > 10 || value > kLimit || (!negative && value == kLimit)) {
      return {DecimalStatus::kOutOfRange, 0, p};
    }
  }
  const auto magnitude = static_cast<std::int64_t>(value);
  return {DecimalStatus::kOk, static_cast<std::int32_t>(negative ? -magnitude : magnitude), p};
}

}  // namespace tessivo
