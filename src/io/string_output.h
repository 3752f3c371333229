#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/report.h"

namespace tessivo {

// What a message writer writes into: text, characters and decimal numbers
// through `<<`, as a Report and a StringOutput take them. A writer over any
// TextOutput writes a message straight into tessivo's report, or into the
// string a list keeps, without a buffer of its own.
template <class Out>
concept TextOutput = requires(Out& out, std::string_view text, std::int64_t number) {
  out << text;
  out << 'c';
  out << number;
};

// Appends to a string, with the `<<` of Report: numbers in the same decimal
// form.
class StringOutput {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}

  StringOutput& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  StringOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  StringOutput& operator<<(char c) {
    text_ += c;
    return *this;
  }

  template <std::integral Int>
    requires(!std::same_as<Int, char> && !std::same_as<Int, bool>)
  StringOutput& operator<<(Int value) {
    char digits[Report::kMaxNumberLength];
    char* const end = Report::format_decimal(digits, static_cast<std::int64_t>(value));
    text_.append(digits, static_cast<std::size_t>(end - digits));
    return *this;
  }

 private:
  std::string& text_;
};

// The text that `write(out)` writes into a StringOutput `out`, as a string
// of its own. It is written into the thread's scratch string, whose room
// stays from one message to the next, and copied out: one allocation of the
// message's size, where a string growing from empty would take three for a
// message of a hundred characters. `write` must not call string_of.
template <class Write>
std::string string_of(Write write) {
  thread_local std::string scratch;
  scratch.clear();
  StringOutput out(scratch);
  write(out);
  return scratch;
}

}  // namespace tessivo
