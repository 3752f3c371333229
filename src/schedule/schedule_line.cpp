#include "schedule/schedule_line.h"

#include <array>

#include "io/decimal.h"

namespace tessivo {

namespace {

enum CharClass : std::uint8_t { kOther, kSeparator, kDigit };

constexpr std::array<CharClass, 256> kClass = [] {
  std::array<CharClass, 256> table{};
  table[' '] = table['\t'] = table[','] = kSeparator;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = kDigit;
  return table;
}();

inline CharClass class_of(char c) { return kClass[static_cast<unsigned char>(c)]; }

// The number that begins a field.
struct Number {
  FieldProblem problem;
  std::int32_t value;
  const char* end;  // the first character after the digits
  bool plain;       // no plus sign, no leading zero, no minus zero: as the report writes it
};

// Reads the number at `p` (not the end), and tells whether it is written as
// the report writes it.
[[gnu::always_inline]] inline Number read_number(const char* p, const char* const end) {
  const Decimal number = parse_decimal(p, end);
  if (number.status == DecimalStatus::kNone) return {FieldProblem::kNotNumber, 0, p, false};
  if (number.status == DecimalStatus::kOutOfRange) {
    return {FieldProblem::kOutOfRange, 0, number.end, false};
  }
  const char sign = *p;
  const char* const digits = (sign == '-' || sign == '+') ? p + 1 : p;
  const bool plain =
      sign != '+' && (*digits != '0' || (number.end - digits == 1 && sign != '-'));
  return {FieldProblem::kNone, number.value, number.end, plain};
}

// The end of the field in which `p` stands: the rest of a field after its
// number is ignored.
inline const char* skip_field(const char* p, const char* const end) {
  while (p != end && class_of(*p) != kSeparator) ++p;
  return p;
}

inline const char* skip_separators(const char* p, const char* const end) {
  while (p != end && class_of(*p) == kSeparator) ++p;
  return p;
}

}  // namespace

FieldCheck parse_schedule_line(std::string_view text, ScheduleLine& line) {
  const char* p = text.data();
  const char* const end = p + text.size();

  // The head: id, start and finish.
  std::int32_t* const head[] = {&line.id, &line.start, &line.finish};
  std::int64_t field = 0;
  line.head_text_exact = true;
  for (std::int32_t* target : head) {
    p = skip_separators(p, end);
    if (p == end) return {FieldProblem::kMissing, field + 1};
    const Number number = read_number(p, end);
    if (number.problem != FieldProblem::kNone) return {number.problem, field + 1};
    *target = number.value;
    const char* const field_end = skip_field(number.end, end);
    line.head_text[field] = std::string_view(p, static_cast<std::size_t>(number.end - p));
    line.head_text_exact = line.head_text_exact && number.plain && field_end == number.end;
    ++field;
    p = field_end;
  }

  // The processors. Their text can stand for them in the report when every
  // number is written as the report writes it, one space apart.
  line.processor_ranges.clear();
  line.processor_count = 0;
  line.processors_text_exact = true;
  p = skip_separators(p, end);
  const char* const processors_begin = p;
  const char* processors_end = p;
  while (p != end) {
    ++field;
    const Number number = read_number(p, end);
    if (number.problem != FieldProblem::kNone) return {number.problem, field};
    std::vector<ProcessorRange>& ranges = line.processor_ranges;
    if (!ranges.empty() && std::int64_t{ranges.back().last} + 1 == number.value) {
      ranges.back().last = number.value;
    } else {
      ranges.push_back({number.value, number.value});
    }
    ++line.processor_count;
    processors_end = p = number.end;
    bool plain = number.plain;
    if (p != end && class_of(*p) != kSeparator) {
      plain = false;  // something follows the digits in the field
      p = skip_field(p, end);
    }
    line.processors_text_exact = line.processors_text_exact && plain;
    if (p == end) break;
    // The usual gap: one space before the next number.
    if (*p == ' ' && p + 1 != end && class_of(p[1]) != kSeparator) {
      ++p;
      continue;
    }
    p = skip_separators(p, end);
    if (p != end) line.processors_text_exact = false;
  }
  line.processors_text =
      std::string_view(processors_begin, static_cast<std::size_t>(processors_end - processors_begin));
  return {};
}

std::vector<std::int32_t> ScheduleLine::processors() const {
  std::vector<std::int32_t> list;
  list.reserve(static_cast<std::size_t>(processor_count));
  for_each_processor(processor_ranges, [&](std::int32_t processor, std::int64_t) {
    list.push_back(processor);
    return true;
  });
  return list;
}

}  // namespace tessivo
