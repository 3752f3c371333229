#include "io/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessivo {
namespace {

// Numbers as a person reads them: the summary, the page's tables and the
// comparison table share this one function.
TEST(ReadableNumber, Table) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* shown;
  } cases[] = {
      // Whole numbers in full, however many digits.
      {0, "0"},
      {-0.0, "0"},
      {7, "7"},
      {-42, "-42"},
      {1000, "1000"},
      {1283962819886, "1283962819886"},
      {1e15, "1000000000000000"},  // past the integer branch, still in full
      {-2e16, "-20000000000000000"},
      // Below 1000: four significant digits, trailing zeros dropped.
      {33.333333333333336, "33.33"},
      {0.6889618262527405, "0.689"},
      {0.3333333333333333, "0.3333"},
      {1.0833333333333333, "1.083"},
      {1.5, "1.5"},
      {1.25, "1.25"},
      {-0.5, "-0.5"},
      {-2.718281828, "-2.718"},
      {0.0001234567, "0.0001235"},
      {0.00001234567, "1.235e-05"},  // below 0.0001, in exponent form
      // Rounding that carries into another digit.
      {9.99996, "10"},
      {0.099996, "0.1"},
      {999.96, "1000"},
      {99.996, "100"},
      // From 1000 on: to the unit.
      {999.94, "999.9"},
      {1000.4, "1000"},
      {1234.56, "1235"},
      {-1234.56, "-1235"},
      {86666.66666666667, "86667"},
      {1.5e15, "1500000000000000"},
      {1e20 / 3, "33333333333333331968"},  // every digit of the double
      // Nothing in the metrics makes these; they still read as themselves.
      {std::nan(""), "nan"},
      {kInfinity, "inf"},
      {-kInfinity, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(readable_number(c.value), c.shown) << c.value;
}

TEST(GroupedDigits, FiveDigitsOrMoreGroupedByThree) {
  const std::string kGap = "\xE2\x80\xAF";  // U+202F, a narrow no-break space
  const struct {
    const char* text;
    std::string grouped;
  } cases[] = {
      {"0", "0"},
      {"1000", "1000"},
      {"9999", "9999"},  // four digits stay as they are
      {"-9999", "-9999"},
      {"10000", "10" + kGap + "000"},
      {"123456", "123" + kGap + "456"},
      {"1234567", "1" + kGap + "234" + kGap + "567"},
      {"-86667", "-86" + kGap + "667"},
      {"1283962819886", "1" + kGap + "283" + kGap + "962" + kGap + "819" + kGap + "886"},
      // Anything but a whole number is left alone.
      {"", ""},
      {"-", "-"},
      {"33.33", "33.33"},
      {"12345.5", "12345.5"},
      {"1.235e-05", "1.235e-05"},
      {"over 12345 tasks with p > 0", "over 12345 tasks with p > 0"},
      {"processors (m)", "processors (m)"},
      {"+12345", "+12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(grouped_digits(c.text), c.grouped) << c.text;
}

TEST(XmlEscape, KeepsValidUtf8AndReplacesTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
      {"tab\tcr\rnul" + std::string(1, '\0'), "tab\tcr?nul?"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A"},
      {"x\xFF.swf", "x\xEF\xBF\xBD.swf"},                    // not UTF-8
      {"\xC3", "\xEF\xBF\xBD"},                              // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tessivo
