#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/field_problem.h"

namespace tessivo {

// Processor numbers first, first + 1, ..., last.
struct ProcessorRange {
  std::int32_t first;
  std::int32_t last;

  bool operator==(const ProcessorRange&) const = default;
};

// Puts `processor` after the processors of `ranges`: the last range grows
// when `processor` is its last + 1, else a new range begins. Returns whether
// the last range grew. Every reader of a line's processors builds its ranges
// with it, so that the same numbers give the same ranges whatever their source.
inline bool append_processor(std::vector<ProcessorRange>& ranges, std::int32_t processor) {
  if (!ranges.empty() && std::int64_t{ranges.back().last} + 1 == processor) {
    ranges.back().last = processor;
    return true;
  }
  ranges.push_back({processor, processor});
  return false;
}

// The fields of one schedule line.
struct ScheduleLine {
  std::int32_t id = 0;      // task id
  std::int32_t start = 0;   // start time
  std::int32_t finish = 0;  // finish time
  // The processor numbers in the order the line lists them, as ranges of
  // consecutive numbers: "4 5 6 2 2" is 4-6, 2-2, 2-2. Most lines list
  // their processors in a few long ranges, which makes them cheap to hand from
  // one thread to another and to walk.
  std::vector<ProcessorRange> processor_ranges;
  std::int64_t processor_count = 0;
  // The text of the id, start and finish, and whether each is written exactly
  // as the report writes numbers, so that the text can stand for the values.
  std::string_view head_text[3];
  bool head_text_exact = true;
  // The text from the first processor number to the end of the last one.
  std::string_view processors_text;
  // processors_text is exactly the processor numbers in decimal, each written
  // as the report writes numbers, separated by single spaces, so the text can
  // stand for them in the report.
  bool processors_text_exact = true;

  // The processor numbers one by one, in the line's order.
  std::vector<std::int32_t> processors() const;
};

// Calls `visit(processor, k)` for each processor of the line in order, k
// counting from 0, as long as it returns true; returns whether every call
// did.
template <class Visit>
bool for_each_processor(const std::vector<ProcessorRange>& ranges, Visit visit) {
  std::int64_t k = 0;
  for (const ProcessorRange& range : ranges) {
    for (std::int64_t p = range.first; p <= range.last; ++p, ++k) {
      if (!visit(static_cast<std::int32_t>(p), k)) return false;
    }
  }
  return true;
}

// What is wrong with a schedule line, if anything: a line of fewer than
// three fields misses the first field it lacks.
struct FieldCheck {
  FieldProblem problem = FieldProblem::kNone;
  std::int64_t field = 0;  // number of the field, counting from 1

  bool operator==(const FieldCheck&) const = default;
};

// Splits `text` into fields at ranges of spaces, tabs and commas: field 1 is the
// task id, 2 the start, 3 the finish and every further field one processor
// number. A field is read as an optional sign and decimal digits; the rest of
// the field is ignored. Fields are checked from the left and the first
// problem is returned; `line` is complete only when there is none.
FieldCheck parse_schedule_line(std::string_view text, ScheduleLine& line);

}  // namespace tessivo
