// A whole run as for the target `run`, made on one thread and with the
// schedule read and parsed on a thread of its own (the size threshold forced
// to 0, the blocks small): the two reports and statuses must be the same,
// byte for byte.
#include <cstddef>
#include <cstdint>

#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::RunOptions one_thread;
  one_thread.threading.threads = false;
  tessivo::RunOptions threaded;
  threaded.threading.threshold = 0;
  threaded.threading.block = 64;  // small blocks: lines cross them, and long ones grow them
  const Outcome alone = run_tessivo(files, one_thread);
  const Outcome pipelined = run_tessivo(files, threaded);
  if (alone.report != pipelined.report || alone.status != pipelined.status) __builtin_trap();
  return 0;
}
