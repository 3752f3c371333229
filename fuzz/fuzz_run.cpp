// A whole run on a trace and a schedule cut from one input: the part before
// the first line "%%%" is the task file, the rest the schedule file. The run
// is made with the tree occupancy and with the plain list walk that defines
// its answers; the two reports and statuses must be the same, byte for byte.
#include <cstddef>
#include <cstdint>

#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::RunOptions list_walk_options;
  list_walk_options.occupancy = tessivo::OccupancyKind::kListWalk;
  const Outcome tree = run_tessivo(files);
  const Outcome list_walk = run_tessivo(files, list_walk_options);
  if (tree.report != list_walk.report || tree.status != list_walk.status) __builtin_trap();
  return 0;
}
