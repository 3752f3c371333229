#include "task_file/task_file.h"

#include "task_file/header.h"

namespace tessivo {

std::optional<TaskFile> read_task_file(LineReader& task_file, std::string_view name,
                                       TaskFileSink& sink, RecordFields fields, TaskCount count) {
  std::optional<Header> header = read_header(task_file, name, sink, count);
  if (!header) return std::nullopt;
  std::optional<Records> records = read_records(task_file, header->n, sink, fields, count);
  if (!records) return std::nullopt;
  return TaskFile{header->m, records->n, std::move(records->table), records->counts,
                  std::move(header->clock), nullptr};
}

}  // namespace tessivo
