#pragma once
// Helpers that several unit tests share.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audit/audit.h"
#include "io/line_reader.h"
#include "schedule/schedule_line.h"
#include "task_file/task_file.h"

namespace tessivo::testing_support {

// "line: task: message" for each violation of an audit, or "line: -:
// message" without a task.
inline std::vector<std::string> listed(const Audit& audit) {
  std::vector<std::string> rows;
  for (const LineViolation& v : audit.violations) {
    rows.push_back(std::to_string(v.line()) + ": " + (v.task() ? std::to_string(*v.task()) : "-") +
                   ": " + v.message);
  }
  return rows;
}

// Processors as a line lists them: each number a run of its own.
inline std::vector<ProcessorRange> listed(std::initializer_list<std::int32_t> processors) {
  std::vector<ProcessorRange> runs;
  for (const std::int32_t p : processors) runs.push_back({p, p});
  return runs;
}

// An SWF trace given as text, read with its records' details.
inline TaskFile read_trace(const std::string& text) {
  LineReader reader;
  reader.open_text(text);
  TaskFileSink ignored;
  std::optional<TaskFile> tasks = read_task_file(reader, "t.swf", ignored, RecordFields::kWithDetails);
  EXPECT_TRUE(tasks.has_value()) << text;
  return std::move(*tasks);
}

}  // namespace tessivo::testing_support
