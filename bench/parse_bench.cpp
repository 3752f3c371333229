// Integer parsing, line splitting and line reading on schedule-like text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "io/decimal.h"
#include "io/line_reader.h"
#include "schedule/schedule_line.h"

namespace {

// A schedule line for a task on `processors` processors.
std::string schedule_line(int processors) {
  // The seed is fixed, so every call draws the same sequence: a shorter line is the beginning of a
  // longer one, and runs can be compared with each other.
  std::mt19937 random(7);
  std::string line = "123456 86400 90000";
  for (int k = 0; k < processors; ++k) line.append(" ").append(std::to_string(random() % 163840));
  return line;
}

// Parses 100000 numbers from 0 to 199999, each followed by one blank. The text is built before the
// timed loop, so only the parsing is measured.
void BM_ParseDecimal(benchmark::State& state) {
  std::mt19937 random(3);
  std::string text;
  for (int k = 0; k < 100000; ++k) text += std::to_string(random() % 200000) + " ";
  for (auto _ : state) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::int64_t sum = 0;
    while (p < end) {
      const tessivo::Decimal d = tessivo::parse_decimal(p, end);
      sum += d.value;
      // Steps over the blank after the number. The last number has one too, so p ends exactly at
      // `end`.
      p = d.end + 1;
    }
    // Keeps the sum in use; otherwise the compiler could drop the parsing as dead work.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseDecimal);

void BM_SplitScheduleLine(benchmark::State& state) {
  const std::string line = schedule_line(static_cast<int>(state.range(0)));
  // Made once outside the loop, so its construction is not timed and each iteration parses into
  // the same object.
  tessivo::ScheduleLine parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessivo::parse_schedule_line(line, parsed));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_SplitScheduleLine)->Arg(4)->Arg(256)->Arg(80000);

// A line of `processors` consecutive processors in runs of 100, as a
// scheduler that hands out the lowest free processors writes them.
void BM_SplitConsecutiveLine(benchmark::State& state) {
  std::string line = "123456 86400 90000";
  // Adding k / 100 skips one number after each run: k = 99 gives 91099 and k = 100 gives 91101.
  // With 8 processors there is one run, with 1024 there are eleven.
  for (int k = 0; k < state.range(0); ++k) line.append(" ").append(std::to_string(91000 + k + k / 100));
  tessivo::ScheduleLine parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessivo::parse_schedule_line(line, parsed));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitConsecutiveLine)->Arg(8)->Arg(1024);

void BM_ReadLines(benchmark::State& state) {
  std::string text;
  // Lines carry 0 to 63 processors in turn, so short and long ones are mixed; those with none hold
  // just the three leading numbers.
  for (int k = 0; k < 20000; ++k) text += schedule_line(k % 64) + "\n";
  for (auto _ : state) {
    tessivo::LineReader reader;
    reader.open_text(text);
    std::string_view line;
    std::size_t total = 0;
    while (reader.next(line)) total += line.size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadLines);

}  // namespace
