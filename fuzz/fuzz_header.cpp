// The header of a task file, in plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "task_file/header.h"
#include "task_file/task_file_printer.h"

namespace {

// tessivo's printing, counting the refusals on the way. A warning comes
// with two counts that differ, and the count chosen is the larger of
// MaxNodes and MaxProcs, the smaller of MaxRecords and MaxJobs.
struct CountingPrinter final : tessivo::TaskFileSink {
  explicit CountingPrinter(tessivo::Report& out) : printer(out) {}
  void processor_counts_differ(std::int32_t nodes, std::int32_t procs, std::int32_t m) override {
    if (nodes == procs || m != (nodes > procs ? nodes : procs)) __builtin_trap();
    printer.processor_counts_differ(nodes, procs, m);
  }
  void task_counts_differ(std::int32_t records, std::int32_t jobs, std::int32_t n) override {
    if (records == jobs || n != (records < jobs ? records : jobs)) __builtin_trap();
    printer.task_counts_differ(records, jobs, n);
  }
  void refused(const tessivo::TaskFileProblem& problem) override {
    ++refusals;
    printer.refused(problem);
  }
  tessivo::TaskFilePrinter printer;
  int refusals = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Compressed input is the business of the target `compressed`.
  if (tessivo::compression_of(input.substr(0, 4)) != tessivo::Compression::kNone) return 0;
  tessivo::LineReader reader;
  reader.open_text(input);
  tessivo::Report out;
  CountingPrinter sink(out);
  const auto header = tessivo::read_header(reader, "trace", sink);
  out.flush();
  // A failure is told once, and only a failure.
  if (sink.refusals != (header ? 0 : 1)) __builtin_trap();
  // The line the header leaves unread never begins with a comment marker.
  const std::string_view next = reader.next_or_empty();
  if (header && !next.empty() && next.front() == ';') __builtin_trap();
  if (!header && out.text().empty()) __builtin_trap();  // a failure always says why
  // Counted from the records, the header needs MaxProcs alone: it reads
  // wherever the header with its task count reads (its m may differ, as it
  // stops at MaxProcs and MaxNodes, before a key given twice), leaves n to
  // the records, and a refusal never lacks a task count.
  struct LackSink final : tessivo::TaskFileSink {
    void refused(const tessivo::TaskFileProblem& problem) override {
      if (problem.lacks_task_count) __builtin_trap();
    }
  } lack;
  tessivo::LineReader again;
  again.open_text(input);
  const auto counted = tessivo::read_header(again, "trace", lack, tessivo::TaskCount::kRecords);
  if ((header && !counted) || (counted && counted->n != 0)) __builtin_trap();
  // The trace's clock holds only what can be used: a start from 1 to the
  // year 9999, a zone name safe to look up.
  if (header) {
    const tessivo::TraceClock& clock = header->clock;
    if (clock.unix_start && (*clock.unix_start < 1 ||
                             *clock.unix_start > tessivo::TraceClock::kLatestUnixStart)) {
      __builtin_trap();
    }
    if (!clock.zone.empty() && !tessivo::valid_zone_name(clock.zone)) __builtin_trap();
  }
  return 0;
}
