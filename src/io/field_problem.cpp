/*
 * Words the message about a bad numeric field of an input file; one function writes the sentence,
 * the other calls it and ends the line.
 */
#include "io/field_problem.h"

namespace tessivo {

void write_field_problem(Report& out, InputFile file, std::int64_t line, std::int64_t field,
                         FieldProblem problem) {
  out << "line " << line << " of the " << (file == InputFile::kTask ? "task" : "schedule")
      << " file: field " << field;
  // With kNone the sentence would stop after the field number, so a real problem must be passed.
  switch (problem) {
    case FieldProblem::kMissing: out << " is missing"; break;
    case FieldProblem::kNotNumber: out << " is not a number"; break;
    case FieldProblem::kOutOfRange: out << " is out of range"; break;
    case FieldProblem::kNone: break;  // never reported
  }
}

void report_field_problem(Report& out, InputFile file, std::int64_t line, std::int64_t field,
                          FieldProblem problem) {
  write_field_problem(out, file, line, field, problem);
  out << "\n";
}

}  // namespace tessivo
