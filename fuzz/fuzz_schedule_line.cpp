// Schedule line splitting and parsing, compared with a plain reading of the
// same line: split at spaces, tabs and commas, each field read with strtoll.
// A text said to be exact must be what the report would write: the numbers
// in decimal, the processors one space apart.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule_line.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The value of a field read plainly: a sign must be followed by a digit.
bool plain_value(const std::string& field, long long& value, bool& in_range) {
  std::size_t digits = (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (digits >= field.size() || field[digits] < '0' || field[digits] > '9') return false;
  errno = 0;
  value = std::strtoll(field.c_str(), nullptr, 10);
  in_range = errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tessivo::ScheduleLine line;
  const tessivo::FieldCheck check = tessivo::parse_schedule_line(text, line);

  std::vector<std::string> fields;
  std::string field;
  for (const char c : text) {
    if (is_separator(c)) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);

  std::vector<std::int32_t> values;
  tessivo::FieldCheck expected;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // strtoll stops at a NUL byte, which the line parser takes as any other
    // character that is not a digit: both end the number there.
    long long value = 0;
    bool in_range = false;
    if (!plain_value(fields[k], value, in_range)) {
      expected = {tessivo::FieldProblem::kNotNumber, static_cast<std::int64_t>(k + 1)};
      break;
    }
    if (!in_range) {
      expected = {tessivo::FieldProblem::kOutOfRange, static_cast<std::int64_t>(k + 1)};
      break;
    }
    values.push_back(static_cast<std::int32_t>(value));
  }
  if (expected.problem == tessivo::FieldProblem::kNone && fields.size() < 3) {
    expected = {tessivo::FieldProblem::kMissing, static_cast<std::int64_t>(fields.size() + 1)};
  }

  if (check.problem != expected.problem || check.field != expected.field) __builtin_trap();
  if (check.problem == tessivo::FieldProblem::kNone) {
    if (line.id != values[0] || line.start != values[1] || line.finish != values[2]) __builtin_trap();
    if (line.processors() != std::vector<std::int32_t>(values.begin() + 3, values.end())) {
      __builtin_trap();
    }
    if (line.head_text_exact) {
      for (int k = 0; k < 3; ++k) {
        if (line.head_text[k] != std::to_string(values[k])) __builtin_trap();
      }
    }
    if (line.processors_text_exact) {
      std::string written;
      for (std::size_t k = 3; k < values.size(); ++k) {
        if (k > 3) written += ' ';
        written += std::to_string(values[k]);
      }
      if (line.processors_text != written) __builtin_trap();
    }
    std::int64_t count = 0;
    for (const tessivo::ProcessorRange& range : line.processor_ranges) {
      count += std::int64_t{range.last} - range.first + 1;
    }
    if (count != line.processor_count) __builtin_trap();
  }
  return 0;
}
