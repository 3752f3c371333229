/*
 * Parses a processor range strictly and writes the window only once both numbers are good.
 */
#include "chart/chart_window.h"

#include <charconv>

namespace tessivo {

bool parse_processor_range(std::string_view text, ChartWindow& window) {
  // Searching from index 1 reads "-5-3" as -5 to 3.
  const std::size_t dash = text.find('-', 1);  // a first number may be negative
  if (dash == std::string_view::npos) return false;
  std::int32_t first = 0;
  std::int32_t last = 0;
  const auto read = [](std::string_view part, std::int32_t& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must be consumed, so "4-7x" fails, as does a number past 32 bits.
    return error == std::errc() && end == part.data() + part.size();
  };
  if (!read(text.substr(0, dash), first) || !read(text.substr(dash + 1), last) || first > last) {
    return false;
  }
  window.first_processor = first;
  window.last_processor = last;
  return true;
}

}  // namespace tessivo
