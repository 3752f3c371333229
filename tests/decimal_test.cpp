#include "io/decimal.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

struct DecimalCase {
  std::string_view text;
  DecimalStatus status;
  std::int32_t value;
  std::size_t consumed;  // characters up to `end`
};

TEST(ParseDecimal, Table) {
  const DecimalCase cases[] = {
      {"0", DecimalStatus::kOk, 0, 1},
      {"-0", DecimalStatus::kOk, 0, 2},
      {"+17", DecimalStatus::kOk, 17, 3},
      {"007", DecimalStatus::kOk, 7, 3},
      {"12abc", DecimalStatus::kOk, 12, 2},
      {"3.5", DecimalStatus::kOk, 3, 1},
      {"2147483647", DecimalStatus::kOk, 2147483647, 10},
      {"-2147483648", DecimalStatus::kOk, -2147483647 - 1, 11},
      {"00000000000000000000042", DecimalStatus::kOk, 42, 23},
      {"2147483648", DecimalStatus::kOutOfRange, 0, 10},
      {"-2147483649", DecimalStatus::kOutOfRange, 0, 11},
      {"4294967296", DecimalStatus::kOutOfRange, 0, 10},  // would wrap to 0 in 32 bits
      {"99999999999999999999999999x", DecimalStatus::kOutOfRange, 0, 26},
      {"", DecimalStatus::kNone, 0, 0},
      {"-", DecimalStatus::kNone, 0, 0},
      {"+x", DecimalStatus::kNone, 0, 0},
      {"--5", DecimalStatus::kNone, 0, 0},
      {" 5", DecimalStatus::kNone, 0, 0},
      {"x5", DecimalStatus::kNone, 0, 0},
  };
  for (const DecimalCase& c : cases) {
    const Decimal d = parse_decimal(c.text.data(), c.text.data() + c.text.size());
    EXPECT_EQ(d.status, c.status) << c.text;
    if (c.status == DecimalStatus::kOk) {
      EXPECT_EQ(d.value, c.value) << c.text;
    }
    EXPECT_EQ(static_cast<std::size_t>(d.end - c.text.data()), c.consumed) << c.text;
  }
}

}  // namespace
}  // namespace tessivo
