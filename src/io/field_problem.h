#pragma once

#include <cstdint>

#include "io/report.h"

namespace tessivo {

// What is wrong with a numeric field of an input line, if anything.
enum class FieldProblem : std::uint8_t {
  kNone,
  kMissing,     // the line ends before the field
  kNotNumber,   // the field does not begin with an optionally signed digit
  kOutOfRange,  // the number lies outside the 32-bit signed range
};

// The two input files, as messages name them.
enum class InputFile : std::uint8_t { kTask, kSchedule };

// Writes "line <line> of the <task|schedule> file: field <field> is <problem>",
// without a line end.
void write_field_problem(Report& out, InputFile file, std::int64_t line, std::int64_t field,
                         FieldProblem problem);

// The same followed by a line end, as the report prints it.
void report_field_problem(Report& out, InputFile file, std::int64_t line, std::int64_t field,
                          FieldProblem problem);

}  // namespace tessivo
