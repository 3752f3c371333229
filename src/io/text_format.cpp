/*
 * Turns numbers and raw text into strings that JSON, XML or HTML, LaTeX or a human reader can
 * take. The functions share no state, and each builds a new string in one pass, so an escape
 * already written is never escaped again. Number formatting comes in two stages: one pair of
 * functions converts a double, while the grouping pair works on text already formatted and hands
 * back what it doesn't recognise. The XML path alone checks UTF-8, through a helper that measures
 * one character at a time.
 */
#include "io/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tessivo {

std::string shortest_decimal(double value) {
  // JSON has no token for NaN or infinity.
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the end pointer sets the length. The longest
  // shortest-form double takes 24 characters, which fits the buffer.
  return std::string(buffer, result.ptr);
}

std::string readable_number(double value) {
  // The magnitude test comes first, as it keeps the cast to int64_t in range; NaN fails it too.
  // Negative zero passes and prints as "0".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char text[400];  // room for the largest double to the unit
  // NaN fails this comparison and infinity passes it; either format spells them out.
  if (std::fabs(value) >= 1000) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.4g", value);
  }
  return text;
}

std::string grouped_digits(std::string_view text) {
  const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::string_view digits = text.substr(sign);
  if (digits.size() < 5) return std::string(text);
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::string(text);
  }
  constexpr std::string_view kNarrowSpace = "\xE2\x80\xAF";  // U+202F
  std::string out(text.substr(0, sign));
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A separator goes where a multiple of three digits remains: 12345 gets one at k = 2, with 3
    // left. Testing k > 0 keeps 123456 from starting with one.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += kNarrowSpace;
    out += digits[k];
  }
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text` that XML
// may hold, or 0 when there is none.
std::size_t xml_character_length(std::string_view text) {
  // Reading past the end yields 0, which is no continuation byte, so a truncated sequence is
  // rejected without separate length checks.
  const auto byte = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  const auto continuation = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(k) >= low && byte(k) <= high;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // No overlong form (E0 80-9F), no surrogate (ED A0-BF).
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2)) return 0;
    // U+FFFE and U+FFFF are not characters XML allows.
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 needs 90 or more to avoid an overlong form; F4 stops at 8F because Unicode ends at
    // U+10FFFF.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace


std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    const char c = text[k];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: {
        // Control characters have no place in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
          out += '?';
          break;
        }
        const std::size_t length = xml_character_length(text.substr(k));
        // Only one byte is passed over on failure, so decoding resumes at the next: E2 80 followed
        // by 'a' gives two replacement characters, then 'a'.
        if (length == 0) {
          out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
          break;
        }
        out.append(text.substr(k, length));
        k += length;
        // Skips the ++k after the switch, since k has already moved past the whole character.
        continue;
      }
    }
    ++k;
  }
  return out;
}

std::string latex_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      // The empty braces end the command name, so a letter or blank that follows is not absorbed
      // by it.
      case '\\': out += "\\textbackslash{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      // What the default font encoding would print as other characters.
      case '|': out += "\\textbar{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '&': case '%': case '$': case '#': case '_': case '{': case '}':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

std::string latex_number(const std::string& cell) {
  if (cell == "-") return "--";
  const std::size_t sign = !cell.empty() && cell.front() == '-' ? 1 : 0;
  const std::size_t digits = cell.size() - sign;
  if (digits < 4 || cell.find_first_not_of("0123456789", sign) != std::string::npos) return cell;
  std::string out = cell.substr(0, sign);
  for (std::size_t k = 0; k < digits; ++k) {
    // In math mode, braces stop LaTeX from adding punctuation space after the comma. "-1234"
    // becomes "-1{,}234".
    if (k > 0 && (digits - k) % 3 == 0) out += "{,}";
    out += cell[sign + k];
  }
  return out;
}

}  // namespace tessivo
