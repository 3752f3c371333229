#include "schedule/schedule_line.h"

#include <array>
#include <bit>
#include <cstring>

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

// The largest number follow_range compares: seven digits and a space fill
// the 8 bytes compared.
constexpr std::int32_t kLargestFollowed = 9'999'999;

// The text of a number (0 to kLargestFollowed) followed by a space, as 8
// bytes read from memory hold it: the first character in the lowest byte.
class NumberText {
 public:
  explicit NumberText(std::uint32_t value) { set(value); }

  // Whether the 8 bytes `word` begin with this text.
  bool begins(std::uint64_t word) const { return ((word ^ text_) & compared_) == 0; }
  // The count of digits.
  int digits() const { return digits_; }

  // Moves on to the text of the number one up, `value`; false when that is
  // beyond kLargestFollowed.
  bool step(std::int32_t value) {
    if ((text_ & last_digit_mask_) != nine_) {  // the last digit goes up
      text_ += one_;
      return true;
    }
    // Trailing 9s become 0s, and the digit before them goes up.
    for (int shift = last_shift_; shift >= 0; shift -= 8) {
      if (((text_ >> shift) & 0xff) != '9') {
        text_ += std::uint64_t{1} << shift;
        return true;
      }
      text_ -= std::uint64_t{'9' - '0'} << shift;
    }
    // All were 9s: one digit more.
    if (value > kLargestFollowed) return false;
    set(static_cast<std::uint32_t>(value));
    return true;
  }

 private:
  void set(std::uint32_t value) {
    text_ = ' ';
    digits_ = 0;
    do {
      text_ = (text_ << 8) | ('0' + value % 10);
      value /= 10;
      ++digits_;
    } while (value != 0);
    compared_ = digits_ == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (digits_ + 1))) - 1;
    last_shift_ = 8 * (digits_ - 1);
    one_ = std::uint64_t{1} << last_shift_;
    last_digit_mask_ = one_ * 0xff;
    nine_ = one_ * '9';
  }

  std::uint64_t text_;
  std::uint64_t compared_;         // the bytes of the digits and the space
  std::uint64_t one_;              // 1 in the byte of the last digit
  std::uint64_t last_digit_mask_;  // that byte
  std::uint64_t nine_;             // '9' in that byte
  int last_shift_;                 // the position of that byte, in bits
  int digits_;
};

// Reads on from `p`, the beginning of a field, for as long as each field is
// the number after the last processor of the line, written as the report
// writes it and followed by one space and another field: the usual list of
// consecutive processors, compared as text, 8 bytes at a time, rather than
// parsed. What it reads extends the line's last range, exactly as the
// general reading would. Returns where it stopped, at the beginning of a
// field; `field` and `processors_end` follow.
inline const char* follow_range(const char* p, const char* const end, ScheduleLine& line,
                                std::int64_t& field, const char*& processors_end) {
  if constexpr (std::endian::native != std::endian::little) return p;
  ProcessorRange& range = line.processor_ranges.back();
  if (range.last < -1 || range.last >= kLargestFollowed) return p;
  std::int32_t next = range.last + 1;
  NumberText text(static_cast<std::uint32_t>(next));
  const char* const from = p;
  // 8 bytes, and the first byte of the field after the space.
  while (end - p > 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (!text.begins(word) || class_of(p[text.digits() + 1]) == kSeparator) break;
    p += text.digits() + 1;
    ++next;
    if (!text.step(next)) break;
  }
  if (p != from) {
    const std::int64_t read = std::int64_t{next} - 1 - range.last;
    range.last = next - 1;
    line.processor_count += read;
    field += read;
    processors_end = p - 1;  // before the space
  }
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
    const bool follows = append_processor(line.processor_ranges, number.value);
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
      // Two consecutive numbers: a range, which likely goes on.
      if (follows) p = follow_range(p, end, line, field, processors_end);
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
