#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"
#include "task_file/header.h"

namespace tessivo {

// Windows of an SWF trace, for studies over many parts of one trace: a
// window is `jobs` consecutive tasks of those tessivo checks (the accepted
// records with ids 0 to n, in id order) made into a trace of its own. Its
// tasks are renumbered from 1 in order and their submit times (field 2)
// shifted so that the earliest is 0; every other field is kept as the trace
// writes it. Its header is the trace's comment lines, with MaxJobs and
// MaxRecords set to the window's size (added when the trace's header has
// neither). A window is named by the id its first task has in the trace.
class TraceWindows {
 public:
  // Its tasks point into its own text: it moves, but is never copied.
  TraceWindows() = default;
  TraceWindows(TraceWindows&&) = default;
  TraceWindows& operator=(TraceWindows&&) = default;
  TraceWindows(const TraceWindows&) = delete;
  TraceWindows& operator=(const TraceWindows&) = delete;

  // Reads the trace from `file`, whole, its task count from where `count`
  // says. Nothing, with `error` set to the reason, for a file that cannot be
  // read or a trace tessivo refuses. `name` is the file's name, for messages.
  static std::optional<TraceWindows> read(LineReader& file, std::string_view name, std::string& error,
                                          TaskCount count = TaskCount::kHeader);

  // How many tasks a window may start at; the tasks in id order.
  std::size_t tasks() const { return tasks_.size(); }
  std::int32_t id_at(std::size_t position) const { return tasks_[position].id; }
  // The position of the task `id`, where it is one of the tasks.
  std::optional<std::size_t> position_of(std::int32_t id) const;

  // The text of the window of `jobs` tasks from `position`; position + jobs
  // is at most tasks().
  std::string window(std::size_t position, std::size_t jobs) const;

 private:
  struct Task {
    std::int32_t id;
    std::int64_t submit;
    std::string_view line;  // its record's line, in text_
  };

  std::string text_;                    // the trace's lines, each ending with '\n'
  std::vector<std::string_view> header_;  // its leading comment lines, in text_
  std::vector<Task> tasks_;             // in id order
};

}  // namespace tessivo
