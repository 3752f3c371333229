// The records of a task file. The first line of the input gives the task
// count the header would have settled; the rest are the record lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "task_file/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t feed = input.find('\n');
  const std::string first(input.substr(0, feed));
  const auto n = static_cast<std::int32_t>(std::strtol(first.c_str(), nullptr, 10));
  const std::string_view records =
      feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1);

  tessivo::LineReader reader;
  reader.open_text(records);
  const std::string_view ohneline = reader.next_or_empty();
  std::int32_t final_n = n;
  tessivo::TaskTable table;
  tessivo::Report out;
  const auto counts = tessivo::read_records(reader, ohneline, final_n, table, out);
  out.flush();
  if (!counts) return 0;
  // The counts agree with the table, and the index points at records that
  // carry the id looked up.
  if (counts->goodtasks != table.size() || counts->zerotasks > counts->goodtasks) __builtin_trap();
  table.for_each_id(INT32_MAX, [&](tessivo::IdEntry entry) {
    if (table.id2i(entry.id) != entry.index || table[entry.index].id != entry.id) __builtin_trap();
    if (table[entry.index].r < 0 || table[entry.index].p < 0 || table[entry.index].size < 0) {
      __builtin_trap();  // a record with a negative field is never accepted
    }
  });
  return 0;
}
