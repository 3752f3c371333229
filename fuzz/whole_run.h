#pragma once
// Shared by the whole-run targets: the input is a trace and a schedule cut
// from one input at its first line "%%%", and a run is tessivo on the two,
// its report kept in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/checker_command.h"
#include "io/file_messages.h"

struct TwoFiles {
  std::string_view trace;
  std::string_view schedule;
};

inline TwoFiles split_into_two_files(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kCut = "\n%%%\n";
  const std::size_t cut = input.find(kCut);
  return {input.substr(0, cut),
          cut == std::string_view::npos ? std::string_view() : input.substr(cut + kCut.size())};
}

// tessivo's report and exit status.
struct Outcome {
  std::string report;
  int status;
};

inline Outcome run_tessivo(const TwoFiles& files, const tessivo::RunOptions& options = {}) {
  tessivo::LineReader task_file;
  tessivo::LineReader schedule_file;
  task_file.open_text(files.trace);
  schedule_file.open_text(files.schedule);
  tessivo::Report out;
  int status = 1;
  try {
    status = tessivo::check_files(task_file, schedule_file, "trace", out, options);
  } catch (const tessivo::ReadError& error) {
    // Only compressed data held in memory can fail to read: it is broken.
    if (error.kind != tessivo::ReadError::Kind::kCorrupt) __builtin_trap();
    tessivo::report_read_error(out, error);
  }
  out.flush();
  if (status != 0 && status != 1) __builtin_trap();
  return {out.text(), status};
}
