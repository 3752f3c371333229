// A whole run on a trace and a schedule cut from one input: the part before
// the first line "%%%" is the task file, the rest the schedule file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kCut = "\n%%%\n";
  const std::size_t cut = input.find(kCut);
  const std::string_view trace = input.substr(0, cut);
  const std::string_view schedule =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + kCut.size());

  tessivo::LineReader infile_t;
  tessivo::LineReader infile_s;
  infile_t.open_text(trace);
  infile_s.open_text(schedule);
  tessivo::Report out;
  int status = 1;
  try {
    status = tessivo::check_files(infile_t, infile_s, "trace", out);
  } catch (const tessivo::ReadError& error) {
    // Only compressed data held in memory can fail to read: it is broken.
    if (error.kind != tessivo::ReadError::Kind::kCorrupt) __builtin_trap();
    out << "broken\n";
  }
  out.flush();
  if (status != 0 && status != 1) __builtin_trap();
  // Every run ends with a report: a success line, a message or the
  // incomplete schedule report.
  if (out.text().empty()) __builtin_trap();
  return 0;
}
