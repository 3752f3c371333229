#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessivo {

// Text for the outputs that other programs read: JSON strings, XML text and
// numbers written with the fewest digits.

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

// `text` with the characters that XML and HTML give a meaning escaped, and
// what XML 1.0 cannot hold replaced: a control character by '?', a byte
// that is not part of valid UTF-8 (a file name may hold any) by U+FFFD.
std::string xml_escape(std::string_view text);

}  // namespace tessivo
