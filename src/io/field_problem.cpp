#include "io/field_problem.h"

namespace tessivo {

void report_field_problem(Report& out, InputFile file, std::int64_t line, std::int64_t field,
                          FieldProblem problem) {
  out << "line " << line << " of the " << (file == InputFile::kTask ? "task" : "schedule")
      << " file: field " << field;
  switch (problem) {
    case FieldProblem::kMissing: out << " is missing\n"; break;
    case FieldProblem::kNotNumber: out << " is not a number\n"; break;
    case FieldProblem::kOutOfRange: out << " is out of range\n"; break;
    case FieldProblem::kNone: break;  // never reported
  }
}

}  // namespace tessivo
