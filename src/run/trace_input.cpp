/*
 * Turns a path into a shared, immutable task file in two steps, open() and then read(). Once
 * read() has used the reader, either the tasks or the error is kept, so the input is parsed at
 * most once.
 */
#include "run/trace_input.h"

#include "formats/input_formats.h"
#include "io/file_messages.h"

namespace tessivo {

std::optional<TaskFile> TraceInput::read_trace(LineReader& reader, std::string& error) const {
  return read_trace_file(reader, path_, count_, error);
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
  // With no reader and no kept error, open() failed or was not called, so the message is built
  // from the path.
  if (error_ || !reader_) {
    error = error_.value_or(read_error_text(ReadError{path_}));
    return nullptr;
  }
  std::string message;
  std::optional<TaskFile> tasks = read_trace(*reader_, message);
  reader_.reset();  // the file is closed once read
  if (!tasks) {
    // Copied before the move below, so that later calls repeat this message.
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
