// A whole run on a trace and a schedule cut from one input: the part before
// the first line "%%%" is the task file, the rest the schedule file. The run
// is made with the tree occupancy (lines out of time order read again, and
// as they come, TESSIVO_ORDER=as-read) and with the plain list walk that
// defines its answers; the reports and statuses must be the same, byte for
// byte.
#include <cstddef>
#include <cstdint>

#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::RunOptions list_walk_options;
  list_walk_options.occupancy = tessivo::OccupancyKind::kListWalk;
  tessivo::RunOptions as_read;
  as_read.threading.read_again = false;
  const Outcome tree = run_tessivo(files);
  const Outcome list_walk = run_tessivo(files, list_walk_options);
  const Outcome trees_alone = run_tessivo(files, as_read);
  if (tree.report != list_walk.report || tree.status != list_walk.status) __builtin_trap();
  if (trees_alone.report != list_walk.report || trees_alone.status != list_walk.status) __builtin_trap();
  return 0;
}
