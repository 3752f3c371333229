#pragma once

#include <string_view>

namespace tessivo {

// White space as the task file's readers take it: blanks, tabs and the other
// C white-space characters.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr const char* skip_space(const char* p, const char* end) {
  while (p != end && is_space(*p)) ++p;
  return p;
}

constexpr const char* skip_word(const char* p, const char* end) {
  while (p != end && !is_space(*p)) ++p;
  return p;
}

}  // namespace tessivo
