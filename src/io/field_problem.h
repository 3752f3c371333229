#pragma once

#include <cstdint>

#include "io/string_output.h"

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
template <TextOutput Out>
void write_field_problem(Out& out, InputFile file, std::int64_t line, std::int64_t field,
                         FieldProblem problem) {
  out << "line " << line << " of the " << (file == InputFile::kTask ? "task" : "schedule")
      << " file: field " << field;
  switch (problem) {
    case FieldProblem::kMissing: out << " is missing"; break;
    case FieldProblem::kNotNumber: out << " is not a number"; break;
    case FieldProblem::kOutOfRange: out << " is out of range"; break;
    case FieldProblem::kNone: break;  // never reported
  }
}

}  // namespace tessivo
