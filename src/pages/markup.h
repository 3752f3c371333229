#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace tessivo {

// A number of a drawing as text: at most `decimals` decimals, trailing
// zeros dropped, never "-0": "12.5", "3", "0.33".
std::string coordinate(double value, int decimals = 2);

// The one writer of the pages' markup, HTML and SVG: it appends to a
// string, escapes every text and attribute value (xml_escape), and writes
// every number in one form: a whole number in full, any other as
// coordinate() writes it.
//
//   Markup m(out);
//   m.open("rect").attribute("class", "task").attribute("x", 1.5).end_empty();
//   m.open("p").end().text("a < b").close("p");
//
// writes <rect class="task" x="1.5"/><p>a &lt; b</p>. raw() appends what is
// markup already: the pages' fixed fragments, their style sheets and
// scripts, path data.
class Markup {
 public:
  explicit Markup(std::string& out) : out_(out) {}

  // "<name": attributes follow, then end() or end_empty().
  Markup& open(std::string_view name);
  // ` name="value"`.
  Markup& attribute(std::string_view name, std::string_view value);
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Markup& attribute(std::string_view name, T value) {
    return attribute_digits(name, std::to_string(value));
  }
  // A coordinate, at most `decimals` decimals.
  Markup& attribute(std::string_view name, double value, int decimals = 2);
  // ` name`, an attribute without a value.
  Markup& flag(std::string_view name);
  // ">", and "/>" for an element without content.
  Markup& end();
  Markup& end_empty();
  // "</name>".
  Markup& close(std::string_view name);
  // Text, escaped.
  Markup& text(std::string_view text);
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Markup& number(T value) {
    out_ += std::to_string(value);
    return *this;
  }
  Markup& number(double value, int decimals = 2);
  // <name>text</name>, without attributes.
  Markup& element(std::string_view name, std::string_view text);
  Markup& raw(std::string_view markup);
  Markup& line() {
    out_ += '\n';
    return *this;
  }

 private:
  Markup& attribute_digits(std::string_view name, const std::string& digits);

  std::string& out_;
};

}  // namespace tessivo
