/*
 * Turns one value into a CSV field, copying it unchanged unless it holds a character that the
 * chosen quoting rule lists.
 */
#include "text_output/csv_field.h"

namespace tessivo {

std::string csv_field(std::string_view field, CsvQuoting quoting) {
  const std::string_view needs_quotes = quoting == CsvQuoting::kSeparatorsAndSpace ? ",\"\r\n " : ",\"\r\n";
  if (field.find_first_of(needs_quotes) == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    // So a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace tessivo
