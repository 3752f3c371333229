#pragma once

#include <memory>
#include <optional>
#include <string>

#include "io/line_reader.h"
#include "task_file/task_file.h"

namespace tessivo {

// The trace of a run: the task file every schedule is checked against, read
// once, in any format of formats/input_formats.h (an SWF trace, a Batsim
// JSON workload). A run given a path opens the file before any schedule and reads it
// once every schedule was opened; a run may also be given a trace read
// before (Python's Trace, checked again and again).
class TraceInput {
 public:
  // The trace at `path` ("-" is standard input), plain or compressed, its
  // task count from where `count` says.
  explicit TraceInput(std::string path, TaskCount count = TaskCount::kHeader)
      : path_(std::move(path)), count_(count) {}
  // A trace already read from `path`.
  TraceInput(std::shared_ptr<const TaskFile> tasks, std::string path)
      : path_(std::move(path)), tasks_(std::move(tasks)) {}

  const std::string& path() const { return path_; }

  // Opens the file, unless the trace was read before. On failure the
  // message is the run's error.
  std::optional<std::string> open();
  // Reads the trace opened, once; later calls give the same. Nothing, with
  // the message in `error`, when it cannot be read or its header is refused.
  std::shared_ptr<const TaskFile> read(std::string& error);

 private:
  // The trace of `reader`, in the format its first line shows.
  std::optional<TaskFile> read_trace(LineReader& reader, std::string& error) const;

  std::string path_;
  TaskCount count_ = TaskCount::kHeader;
  std::shared_ptr<const TaskFile> tasks_;
  std::unique_ptr<LineReader> reader_;
  std::optional<std::string> error_;  // a read that failed
};

// Opens and reads the trace at `path` whole, for those that keep a trace
// (tessivo-schedule, Python's Trace): nothing, with the message in `error`,
// when it cannot be opened or read.
std::shared_ptr<const TaskFile> load_trace(const std::string& path, std::string& error,
                                           TaskCount count = TaskCount::kHeader);

}  // namespace tessivo
