#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivo {

// Times finer than a second, held exactly: whole microseconds in 64-bit
// integers, never binary floating point. Batsim writes its times with six
// decimals ("4.709164"); an SWF trace's whole seconds are scaled to match.

inline constexpr std::int64_t kMicroseconds = 1'000'000;  // in a second

// The largest time read, 10^12 seconds, in microseconds: the sum or the
// difference of two times fits 64 bits.
inline constexpr std::int64_t kFarthestMicroseconds = 1'000'000'000'000 * kMicroseconds;

// What reading a decimal number of seconds gives.
enum class FixedPointStatus : std::uint8_t {
  kOk,
  kNotNumber,   // not a decimal number as a whole
  kOutOfRange,  // beyond kFarthestMicroseconds
};

struct FixedPoint {
  FixedPointStatus status = FixedPointStatus::kNotNumber;
  std::int64_t microseconds = 0;  // for kOk
};

// Reads `text`, all of it, as a decimal number of seconds: an optional sign,
// digits with an optional fraction ("12", "4.709164", ".5", "3."), and,
// where `exponent` allows it, an exponent ("8e3", "1.5E-3", as JSON writes
// numbers). A fraction finer than a microsecond is rounded to the nearest
// one, a half away from zero.
FixedPoint parse_seconds(std::string_view text, bool exponent = false);

// `value` / `scale` as an exact decimal, for a `scale` of 1 or a power of
// ten: "12", "-3.5", "4.709164", without trailing zeros in the fraction and
// without a point for a whole number.
std::string fixed_point_text(__int128 value, std::int64_t scale);

}  // namespace tessivo
