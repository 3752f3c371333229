#pragma once

#include <cstdint>
#include <string>

#include "io/field_problem.h"
#include "io/report.h"

namespace tessivo {

// Why a task file is refused: a header that ends before the keys it needs,
// or a number out of range.
struct TaskFileProblem {
  enum class Kind : std::uint8_t { kMissingKeys, kOutOfRange };
  Kind kind = Kind::kMissingKeys;
  // kMissingKeys: which keys the header lacks, and the file's name.
  bool lacks_processors = false;  // MaxProcs
  bool lacks_task_count = false;  // MaxJobs and MaxRecords
  std::string file_name;
  // kOutOfRange: where the number stands.
  std::int64_t line = 0;
  std::int64_t field = 0;
};

// Writes the message of `problem` exactly as tessivo prints it.
void write_task_file_problem(Report& out, const TaskFileProblem& problem);

// The message alone, without the space and line end that end it in
// tessivo's report.
std::string task_file_problem_text(const TaskFileProblem& problem);

}  // namespace tessivo
