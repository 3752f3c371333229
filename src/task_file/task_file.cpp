/*
 * Runs the header phase and the record phase over one reader and joins their results in a
 * TaskFile, whose times in whole seconds come from the exact times where there are any, else from
 * the table.
 */
#include "task_file/task_file.h"

#include "io/fixed_point.h"

#include "task_file/header.h"

namespace tessivo {

std::optional<TaskFile> read_task_file(LineReader& task_file, std::string_view name,
                                       TaskFileSink& sink, RecordFields fields, TaskCount count) {
  std::optional<Header> header = read_header(task_file, name, sink, count);
  if (!header) return std::nullopt;
  std::optional<Records> records = read_records(task_file, header->n, sink, fields, count);
  if (!records) return std::nullopt;
  // The count comes from the records: a header count of 100 in a file that ends at id 80 gives 80.
  return TaskFile{header->m, records->n, std::move(records->table), records->counts,
                  std::move(header->clock), nullptr};
}

std::int64_t TaskFile::ready_seconds(std::int32_t index) const {
  if (!exact) return table[index].ready;
  return exact->jobs[static_cast<std::size_t>(index)].submit / kMicroseconds;
}

std::int64_t TaskFile::duration_seconds(std::int32_t index) const {
  if (!exact) return table[index].duration;
  const std::int64_t duration = exact->jobs[static_cast<std::size_t>(index)].duration;
  // Tested before dividing, since -1 microseconds would round to 0 seconds.
  return duration == ExactJob::kNone ? -1 : duration / kMicroseconds;
}

}  // namespace tessivo
