#pragma once

#include <cstdint>
#include <string_view>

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

// Writes "field <field> is <problem>": "is missing", `not_number`, "is out
// of range". A file whose fields must be whole numbers says so in
// `not_number` ("is not a whole number").
template <TextOutput Out>
void write_field_words(Out& out, std::int64_t field, FieldProblem problem,
                       std::string_view not_number = "is not a number") {
  out << "field " << field;
  switch (problem) {
    case FieldProblem::kMissing: out << " is missing"; break;
    case FieldProblem::kNotNumber: out << ' ' << not_number; break;
    case FieldProblem::kOutOfRange: out << " is out of range"; break;
    case FieldProblem::kNone: break;  // never reported
  }
}

// Writes "line <line> of the <task|schedule> file: field <field> is <problem>",
// without a line end.
template <TextOutput Out>
void write_field_problem(Out& out, InputFile file, std::int64_t line, std::int64_t field,
                         FieldProblem problem) {
  out << "line " << line << " of the " << (file == InputFile::kTask ? "task" : "schedule") << " file: ";
  write_field_words(out, field, problem);
}

}  // namespace tessivo
