// A whole run on a trace and a schedule cut from one input: the part before
// the first line "%%%" is the task file, the rest the schedule file. The run
// is made with the tree occupancy and with the plain list walk that defines
// its answers; the two reports and statuses must be the same, byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker_run.h"

namespace {

struct Outcome {
  std::string report;
  int status;
};

Outcome run(std::string_view trace, std::string_view schedule, tessivo::OccupancyKind occupancy) {
  tessivo::LineReader task_file;
  tessivo::LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  tessivo::Report out;
  int status = 1;
  try {
    status = tessivo::check_files(task_file, schedule_file, "trace", out, occupancy);
  } catch (const tessivo::ReadError& error) {
    // Only compressed data held in memory can fail to read: it is broken.
    if (error.kind != tessivo::ReadError::Kind::kCorrupt) __builtin_trap();
    tessivo::report_read_error(out, error);
  }
  out.flush();
  if (status != 0 && status != 1) __builtin_trap();
  return {out.text(), status};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kCut = "\n%%%\n";
  const std::size_t cut = input.find(kCut);
  const std::string_view trace = input.substr(0, cut);
  const std::string_view schedule =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + kCut.size());

  const Outcome tree = run(trace, schedule, tessivo::OccupancyKind::kTree);
  const Outcome list_walk = run(trace, schedule, tessivo::OccupancyKind::kListWalk);
  if (tree.report != list_walk.report || tree.status != list_walk.status) __builtin_trap();
  return 0;
}
