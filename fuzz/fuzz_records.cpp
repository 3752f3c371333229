// The records of a task file, in plain text. The first line of the input
// gives the task count the header would have settled, or is "records" for
// the task count counted from the records (TaskCount::kRecords); the rest
// are the record lines, read with their details.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "task_file/records.h"

namespace {

// The events that must agree with what the reader returns.
struct CountingSink final : tessivo::TaskFileSink {
  void record_skipped(const tessivo::TaskRecord& record, std::int64_t count) override {
    if (record.ready >= 0 && record.duration >= 0 && record.width >= 0) __builtin_trap();
    if (count != ++skipped) __builtin_trap();  // numbered from 1, in turn
  }
  void ended_early(std::int32_t last_id) override {
    ++early_ends;
    early_n = last_id;
  }
  void records_read(std::int32_t final_n, const tessivo::RecordCounts& told) override {
    ++reads;
    n = final_n;
    counts = told;
  }
  void refused(const tessivo::TaskFileProblem&) override { ++refusals; }
  std::int64_t skipped = 0;
  int early_ends = 0;
  std::int32_t early_n = 0;
  int reads = 0;
  int refusals = 0;
  std::int32_t n = 0;
  tessivo::RecordCounts counts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t feed = input.find('\n');
  const std::string first(input.substr(0, feed));
  const auto n = static_cast<std::int32_t>(std::strtol(first.c_str(), nullptr, 10));
  const tessivo::TaskCount count =
      first == "records" ? tessivo::TaskCount::kRecords : tessivo::TaskCount::kHeader;
  const std::string_view records =
      feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1);

  // Compressed input is the business of the target `compressed`.
  if (tessivo::compression_of(records.substr(0, 4)) != tessivo::Compression::kNone) return 0;
  tessivo::LineReader reader;
  reader.open_text(records);
  CountingSink sink;
  const std::optional<tessivo::Records> read =
      tessivo::read_records(reader, n, sink, tessivo::RecordFields::kWithDetails, count);
  // Either the counts or the refusal is told, once; the counts told are
  // those returned, and every skipped record was told.
  if (sink.refusals + sink.reads != 1 || sink.refusals != (read ? 0 : 1)) __builtin_trap();
  if (!read) return 0;
  if (sink.n != read->n || sink.counts.accepted != read->counts.accepted ||
      sink.counts.zero_time != read->counts.zero_time ||
      sink.counts.skipped != read->counts.skipped || sink.skipped != read->counts.skipped ||
      sink.early_ends > 1 || (sink.early_ends == 1 && sink.early_n != read->n)) {
    __builtin_trap();
  }
  // The counts agree with the table, and the index points at records that
  // carry the id looked up.
  const tessivo::TaskTable& table = read->table;
  const tessivo::RecordCounts& counts = read->counts;
  if (counts.accepted != table.size() || counts.zero_time > counts.accepted) __builtin_trap();
  if (!table.has_details()) __builtin_trap();
  // Counted from the records, n is the largest id accepted (from 0), and no
  // early end is told.
  if (count == tessivo::TaskCount::kRecords) {
    std::int32_t largest = 0;
    for (std::int32_t index = 0; index < table.size(); ++index) {
      if (table[index].id > largest) largest = table[index].id;
    }
    if (read->n != largest || sink.early_ends != 0) __builtin_trap();
  }
  table.for_each_id(INT32_MAX, [&](tessivo::IdEntry entry) {
    if (table.find(entry.id) != entry.index || table[entry.index].id != entry.id) __builtin_trap();
    const tessivo::TaskRecord& record = table[entry.index];
    if (record.ready < 0 || record.duration < 0 || record.width < 0) {
      __builtin_trap();  // a record with a negative field is never accepted
    }
  });
  return 0;
}
