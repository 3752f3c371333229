/*
 * Checks the fixed-point code in both directions: seconds read from text into whole microseconds,
 * and scaled integers written as decimals. Reading runs through a table of texts that covers
 * rounding, exponents, rejected text and the limit of 10^12 seconds. Writing is checked call by
 * call, with a scale of 1 and with kMicroseconds.
 */
#include "io/fixed_point.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(FixedPoint, ReadsSecondsToTheMicrosecond) {
  struct Case {
    const char* text;
    // Whether an exponent is accepted: "8e3" is 8000 seconds with it and not a number without it.
    bool exponent;
    FixedPointStatus status;
    std::int64_t microseconds;
  };
  using S = FixedPointStatus;
  const Case cases[] = {
      {"4.709164", false, S::kOk, 4'709'164},
      {"12", false, S::kOk, 12'000'000},
      {"-3.5", false, S::kOk, -3'500'000},
      {"+.5", false, S::kOk, 500'000},
      {"7.", false, S::kOk, 7'000'000},
      {"0.000000", false, S::kOk, 0},
      // Finer than a microsecond: to the nearest, a half away from zero.
      {"0.0000004", false, S::kOk, 0},
      {"0.0000005", false, S::kOk, 1},
      {"-0.0000015", false, S::kOk, -2},
      {"1.99999949999", false, S::kOk, 1'999'999},
      {"0.00000000000000000000000009", false, S::kOk, 0},
      // Exponents, as JSON writes numbers.
      {"8e3", true, S::kOk, 8'000'000'000},
      {"1.5E-3", true, S::kOk, 1'500},
      {"20.20e+0", true, S::kOk, 20'200'000},
      {"8e3", false, S::kNotNumber, 0},
      {"1e", true, S::kNotNumber, 0},
      // The whole text, and nothing else.
      {"", false, S::kNotNumber, 0},
      {".", false, S::kNotNumber, 0},
      {"-", false, S::kNotNumber, 0},
      {"1.2.3", false, S::kNotNumber, 0},
      {" 1", false, S::kNotNumber, 0},
      {"1 ", false, S::kNotNumber, 0},
      {"0x10", false, S::kNotNumber, 0},
      // Up to 10^12 seconds.
      {"1000000000000", false, S::kOk, 1'000'000'000'000'000'000},
      {"1000000000000.000001", false, S::kOutOfRange, 0},
      {"-1000000000001", false, S::kOutOfRange, 0},
      {"1e13", true, S::kOutOfRange, 0},
      {"1e99999999999999", true, S::kOutOfRange, 0},
      {"99999999999999999999999999999999999999999", false, S::kOutOfRange, 0},
      {"000000000000000000000000000000000000000001.5", false, S::kOk, 1'500'000},
  };
  for (const Case& c : cases) {
    const FixedPoint read = parse_seconds(c.text, c.exponent);
    EXPECT_EQ(read.status, c.status) << c.text;
    // Rows with another status give 0 microseconds, and it is not compared.
    if (c.status == S::kOk) {
      EXPECT_EQ(read.microseconds, c.microseconds) << c.text;
    }
  }
}

TEST(FixedPoint, WritesExactDecimals) {
  EXPECT_EQ(fixed_point_text(12, 1), "12");
  EXPECT_EQ(fixed_point_text(-7, 1), "-7");
  EXPECT_EQ(fixed_point_text(0, kMicroseconds), "0");
  EXPECT_EQ(fixed_point_text(4'709'164, kMicroseconds), "4.709164");
  // Zeros at the end of the fraction are dropped, and the point goes with them when nothing is
  // left, as in the next check.
  EXPECT_EQ(fixed_point_text(12'500'000, kMicroseconds), "12.5");
  EXPECT_EQ(fixed_point_text(3'000'000, kMicroseconds), "3");
  // The minus sign has to survive although the whole part is 0.
  EXPECT_EQ(fixed_point_text(-1, kMicroseconds), "-0.000001");
  EXPECT_EQ(fixed_point_text(-2'500'000, kMicroseconds), "-2.5");
  // Sums past 64 bits.
  const __int128 big = static_cast<__int128>(1) << 100;
  // 2^100 + 1 is 1267650600228229401496703205377. The scale moves the point six places to the
  // left, and the final 7 shows that no digit was lost to rounding.
  EXPECT_EQ(fixed_point_text(big + 1, kMicroseconds), "1267650600228229401496703.205377");
}

}  // namespace
}  // namespace tessivo
