#include "run/trace_input.h"

#include "audit/audit.h"
#include "batsim/json_workload.h"
#include "io/file_messages.h"

namespace tessivo {

namespace {

// The whole content of the file, from the line `reader` would return next.
std::string rest_of(LineReader& reader) {
  LineReader::Rest rest = reader.hand_over();
  std::string text = std::move(rest.unread);
  char block[1 << 16];
  while (const std::size_t got = rest.source.read(block, sizeof block)) text.append(block, got);
  return text;
}

}  // namespace

std::optional<TaskFile> TraceInput::read_trace(LineReader& reader, std::string& error) const {
  try {
    std::string_view first;
    reader.peek(first);
    if (opens_json_workload(first)) {
      const std::string text = rest_of(reader);
      return read_json_workload(text, error);
    }
  } catch (const ReadError& failure) {
    error = read_error_text(failure);
    return std::nullopt;
  }
  return read_audited_task_file(reader, path_, error, count_);
}

std::optional<std::string> TraceInput::open() {
  if (tasks_) return std::nullopt;
  reader_ = std::make_unique<LineReader>();
  if (reader_->open(path_)) return std::nullopt;
  reader_.reset();
  return read_error_text(ReadError{path_});
}

std::shared_ptr<const TaskFile> TraceInput::read(std::string& error) {
  if (tasks_) return tasks_;
  if (error_ || !reader_) {
    error = error_.value_or(read_error_text(ReadError{path_}));
    return nullptr;
  }
  std::string message;
  std::optional<TaskFile> tasks = read_trace(*reader_, message);
  reader_.reset();  // the file is closed once read
  if (!tasks) {
    error_ = message;
    error = std::move(message);
    return nullptr;
  }
  tasks_ = std::make_shared<const TaskFile>(std::move(*tasks));
  return tasks_;
}

std::shared_ptr<const TaskFile> load_trace(const std::string& path, std::string& error,
                                           TaskCount count) {
  TraceInput trace(path, count);
  if (std::optional<std::string> failure = trace.open()) {
    error = std::move(*failure);
    return nullptr;
  }
  return trace.read(error);
}

}  // namespace tessivo
