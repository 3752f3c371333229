#include "schedule/schedule_line.h"

#include <array>

#include "io/decimal.h"

namespace tessivo {

namespace {

constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table[','] = true;
  return table;
}();

inline bool is_separator(char c) { return kSeparator[static_cast<unsigned char>(c)]; }

}  // namespace

FieldCheck parse_schedule_line(std::string_view text, ScheduleLine& line) {
  line.processors.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  std::int64_t field = 0;
  for (;;) {
    while (p != end && is_separator(*p)) ++p;
    if (p == end) break;
    ++field;
    const Decimal number = parse_decimal(p, end);
    if (number.status == DecimalStatus::kNone) return {FieldProblem::kNotNumber, field};
    if (number.status == DecimalStatus::kOutOfRange) return {FieldProblem::kOutOfRange, field};
    switch (field) {
      case 1: line.j = number.value; break;
      case 2: line.start = number.value; break;
      case 3: line.finish = number.value; break;
      default: line.processors.push_back(number.value); break;
    }
    p = number.end;
    while (p != end && !is_separator(*p)) ++p;  // the rest of the field is ignored
  }
  if (field < 3) return {FieldProblem::kMissing, field + 1};
  return {};
}

}  // namespace tessivo
