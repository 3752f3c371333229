/*
 * Words a refusal in one template, so that the report and the string get the same message; the
 * line's ending is left to the report's writer.
 */
#include "task_file/task_file_problem.h"

#include "io/byte_source.h"
#include "io/string_output.h"

namespace tessivo {

namespace {

template <TextOutput Out>
void write_text(Out& out, const TaskFileProblem& problem) {
  switch (problem.kind) {
    case TaskFileProblem::Kind::kMissingKeys:
      out << "can't find ";
      if (problem.lacks_processors) out << " MaxProcs ";
      if (problem.lacks_task_count) out << " MaxJobs";
      if (is_standard_input(problem.file_name)) {
        out << "in the header of standard input";
      } else {
        out << "in file " << problem.file_name << "header";
      }
      break;
    case TaskFileProblem::Kind::kOutOfRange:
      // For this kind the reader fills in only the line and the field, so the message names the
      // input by InputFile::kTask, not by file_name.
      write_field_problem(out, InputFile::kTask, problem.line, problem.field,
                          FieldProblem::kOutOfRange);
      break;
  }
}

}  // namespace

void write_task_file_problem(Report& out, const TaskFileProblem& problem) {
  write_text(out, problem);
  // The ending differs by kind: a space precedes the line end only after missing keys.
  out << (problem.kind == TaskFileProblem::Kind::kMissingKeys ? " \n" : "\n");
}

std::string task_file_problem_text(const TaskFileProblem& problem) {
  return string_of([&](StringOutput& out) { write_text(out, problem); });
}

}  // namespace tessivo
