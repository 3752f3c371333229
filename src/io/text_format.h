#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessivo {

// Text for the outputs that other programs read: JSON strings, XML text and
// numbers written with the fewest digits; and numbers as a person reads them.

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

// `value` with the fewest digits that read back to the same double.
std::string shortest_decimal(double value);

// An optional number as text: `none` when there is none, doubles with the
// fewest digits that read back to the same value.
template <class T>
std::string optional_number(const std::optional<T>& value, const char* none) {
  if (!value) return none;
  if constexpr (std::is_floating_point_v<T>) {
    return shortest_decimal(*value);
  } else {
    return std::to_string(*value);
  }
}

// A number as a person reads it in the summary and in tables: a whole
// number in full; another with four significant digits, trailing zeros
// dropped (0.689, 33.33, 1.5; 9.99996 rounds to 10), or to the unit from
// 1000 on (12346); below 0.0001, in exponent form (1.234e-05). A value that
// is not finite reads "nan", "inf" or "-inf" (the metrics make none). The
// machine-read outputs (JSON, CSV) keep every digit: shortest_decimal.
std::string readable_number(double value);

// `text` with its digits grouped by three with a narrow no-break space
// (U+202F) when it is a whole number (an optional '-' then digits) of five
// digits or more: 12 345, 1 283 962 819 886; 1000 and 9999 stay as they
// are. Anything else is returned as it is. For the HTML page's tables only:
// the text outputs stay plain ASCII.
std::string grouped_digits(std::string_view text);

// `text` with the characters that XML and HTML give a meaning escaped, and
// what XML 1.0 cannot hold replaced: a control character by '?', a byte
// that is not part of valid UTF-8 (a file name may hold any) by U+FFFD.
std::string xml_escape(std::string_view text);

// `text` with the characters LaTeX gives a meaning written as themselves,
// for LaTeX tables.
std::string latex_text(std::string_view text);

// A number as a LaTeX table shows it: a whole number of four digits or more
// with its thousands grouped ("12{,}345"), so that the digits of a row line
// up; "--" for none ("-"); anything else as it is.
std::string latex_number(const std::string& cell);

}  // namespace tessivo
