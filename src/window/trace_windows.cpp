/*
 * Cuts runs of consecutive tasks out of a trace and writes each as a small trace of its own.
 * Reading keeps the whole text and parses it once, leaving header lines and task lines as views
 * into that text, with the tasks in id order. A window is then a start position, which can be
 * looked up from a task id, and a number of jobs.
 */
#include "window/trace_windows.h"

#include <algorithm>

#include "io/file_messages.h"
#include "task_file/task_file.h"
#include "task_file/task_file_problem.h"

namespace tessivo {

std::optional<TraceWindows> TraceWindows::read(LineReader& file, std::string_view name, std::string& error,
                                               TaskCount count) {
  TraceWindows windows;
  // The lines, kept whole: a window writes its records as the trace does.
  std::vector<std::size_t> starts;
  std::string_view line;
  try {
    while (file.next(line)) {
      starts.push_back(windows.text_.size());
      windows.text_.append(line);
      windows.text_ += '\n';
    }
  } catch (const ReadError& failure) {
    error = read_error_text(failure);
    return std::nullopt;
  }
  starts.push_back(windows.text_.size());
  const std::string_view text = windows.text_;
  const auto line_at = [&](std::size_t k) { return text.substr(starts[k], starts[k + 1] - starts[k] - 1); };

  LineReader again;
  again.open_text(text);
  RefusalSink sink;
  const std::optional<TaskFile> tasks = read_task_file(again, name, sink, RecordFields::kWithLines, count);
  if (!tasks) {
    error = task_file_problem_text(sink.problem());
    return std::nullopt;
  }
  // Stops at the first line without a leading ';', so comments further down are not part of the
  // header.
  for (std::size_t k = 0; k + 1 < starts.size() && !line_at(k).empty() && line_at(k).front() == ';'; ++k) {
    windows.header_.push_back(line_at(k));
  }
  const TaskTable& table = tasks->table;
  table.for_each_id(tasks->n, [&](IdEntry entry) {
    const std::int64_t line_number = table.line(entry.index);
    windows.tasks_.push_back({entry.id, table[entry.index].ready,
                              line_at(static_cast<std::size_t>(line_number - 1))});
  });
  return windows;
}

std::optional<std::size_t> TraceWindows::position_of(std::int32_t id) const {
  // The binary search relies on read() having pushed the tasks in ascending id.
  const auto at = std::lower_bound(tasks_.begin(), tasks_.end(), id,
                                   [](const Task& task, std::int32_t value) { return task.id < value; });
  if (at == tasks_.end() || at->id != id) return std::nullopt;
  return static_cast<std::size_t>(at - tasks_.begin());
}

std::string TraceWindows::window(std::size_t position, std::size_t jobs) const {
  // The caller keeps position + jobs within the number of tasks.
  const auto first = tasks_.begin() + static_cast<std::ptrdiff_t>(position);
  const auto last = first + static_cast<std::ptrdiff_t>(jobs);
  std::string out;
  const std::string size = std::to_string(jobs);
  bool counted = false;
  for (const std::string_view line : header_) {
    const bool max_jobs = has_header_key(line, "MaxJobs:");
    const bool max_records = has_header_key(line, "MaxRecords:");
    if (!max_jobs && !max_records) {
      out.append(line) += '\n';
      continue;
    }
    if (max_jobs) out += "; MaxJobs: " + size + "\n";
    if (max_records) out += "; MaxRecords: " + size + "\n";
    counted = true;
  }
  // Reached only when the header had neither key; one key alone is replaced without adding the
  // other.
  if (!counted) out += "; MaxJobs: " + size + "\n; MaxRecords: " + size + "\n";
  std::int64_t earliest = 0;
  // Id order need not be submit order, hence the minimum: submits 500, 480, 530 become 20, 0, 50.
  for (auto task = first; task != last; ++task) earliest = task == first ? task->submit : std::min(earliest, task->submit);
  std::int64_t id = 0;
  for (auto task = first; task != last; ++task) {
    // The fields after the first two, as written.
    std::string_view rest = task->line;
    // Leaves the separator before the third field: "7 480 -1 30" becomes " -1 30". The min turns
    // npos into the end of a short line.
    for (int field = 0; field < 2; ++field) {
      rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
      rest.remove_prefix(std::min(rest.find_first_of(" \t"), rest.size()));
    }
    out += std::to_string(++id) + ' ' + std::to_string(task->submit - earliest);
    out.append(rest) += '\n';
  }
  return out;
}

}  // namespace tessivo
