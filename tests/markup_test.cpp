/*
 * Checks that Markup appends escaped text, numbers and elements to a string the caller owns. Table
 * rows are written both as text and as an attribute value, then compared with literals and with
 * xml_escape or coordinate, so the writer and those functions have to change together.
 */
#include "pages/markup.h"

#include <string>

#include <gtest/gtest.h>

#include "io/text_format.h"

namespace tessivo {
namespace {

TEST(Markup, EscapesTextAndAttributeValuesAsXmlEscapeDoes) {
  // The NUL row passes its length, since a plain literal would end at the NUL. The DEL row takes
  // its expected value from xml_escape, so it checks agreement only.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain words, 12 345 (ok) #1f4e9a;", "plain words, 12 345 (ok) #1f4e9a;"},
      {"", ""},
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
      {"the line's task", "the line&#39;s task"},
      {"tab\tline\ncr\r", "tab\tline\ncr?"},
      {std::string("nul\0", 4), "nul?"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x80\xAF", "\xC3\xA9t\xC3\xA9 \xE2\x80\xAF"},
      {"x\xFF.swf", "x\xEF\xBF\xBD.swf"},
      {"del\x7F", xml_escape("del\x7F")},
  };
  for (const auto& c : cases) {
    std::string text;
    Markup(text).text(c.in);
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_EQ(text, xml_escape(c.in)) << c.in;
    std::string attribute;
    Markup(attribute).attribute("title", c.in);
    EXPECT_EQ(attribute, " title=\"" + c.out + "\"") << c.in;
  }
}

TEST(Markup, WritesNumbersInOneForm) {
  // Trailing zeros are dropped, and -0.001 at 2 decimals gives 0 without a sign. The tie 1234.5 at
  // 0 decimals goes to the even 1234.
  const struct {
    double value;
    int decimals;
    const char* out;
  } cases[] = {
      {1.5, 2, "1.5"},       {2.0, 2, "2"},          {0.1 + 0.2, 2, "0.3"},
      {1.23456, 4, "1.2346"}, {-0.001, 2, "0"},       {-2.5, 2, "-2.5"},
      {1e7, 2, "10000000"},  {99.999, 2, "100"},     {0.125, 0, "0"},
      {1234.5, 0, "1234"},   {0.00001, 5, "0.00001"}, {3.10, 3, "3.1"},
  };
  for (const auto& c : cases) {
    std::string attribute;
    Markup(attribute).attribute("x", c.value, c.decimals);
    EXPECT_EQ(attribute, std::string(" x=\"") + c.out + "\"") << c.value;
    std::string text;
    Markup(text).number(c.value, c.decimals);
    EXPECT_EQ(text, c.out) << c.value;
    EXPECT_EQ(coordinate(c.value, c.decimals), c.out) << c.value;
  }
  // Whole numbers in full, never as coordinates.
  std::string whole;
  // The first value needs more than 32 bits.
  Markup(whole).attribute("n", 12345678901LL).attribute("k", std::size_t{7}).number(-42);
  EXPECT_EQ(whole, " n=\"12345678901\" k=\"7\"-42");
}

TEST(Markup, WritesElements) {
  std::string out;
  Markup m(out);
  // The start tag accepts attributes and flags until end() or end_empty() closes it.
  m.open("div").attribute("class", "gantt").attribute("data-schedule", 1).flag("hidden").end();
  m.line().open("rect").attribute("x", 0.5).attribute("fill", "hsl(1,60%,50%)").end_empty();
  // element() escapes its text, whereas raw() passes its argument through unchanged.
  m.element("p", "a & b").raw("<br>").close("div").line();
  EXPECT_EQ(out,
            "<div class=\"gantt\" data-schedule=\"1\" hidden>\n"
            "<rect x=\"0.5\" fill=\"hsl(1,60%,50%)\"/><p>a &amp; b</p><br></div>\n");
}

}  // namespace
}  // namespace tessivo
