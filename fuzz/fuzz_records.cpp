// The records of a task file, in plain text. The first line of the input
// gives the task count the header would have settled; the rest are the
// record lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

  // Compressed input is the business of the target `compressed`.
  if (tessivo::compression_of(records.substr(0, 4)) != tessivo::Compression::kNone) return 0;
  tessivo::LineReader reader;
  reader.open_text(records);
  tessivo::Report out;
  const std::optional<tessivo::Records> read = tessivo::read_records(reader, n, out);
  out.flush();
  if (!read) return 0;
  // The counts agree with the table, and the index points at records that
  // carry the id looked up.
  const tessivo::TaskTable& table = read->table;
  const tessivo::RecordCounts& counts = read->counts;
  if (counts.accepted != table.size() || counts.zero_time > counts.accepted) __builtin_trap();
  table.for_each_id(INT32_MAX, [&](tessivo::IdEntry entry) {
    if (table.find(entry.id) != entry.index || table[entry.index].id != entry.id) __builtin_trap();
    const tessivo::TaskRecord& record = table[entry.index];
    if (record.ready < 0 || record.duration < 0 || record.width < 0) {
      __builtin_trap();  // a record with a negative field is never accepted
    }
  });
  return 0;
}
