// A whole run as for the target `run`, made on one thread and with the
// schedule read and parsed on a thread of its own (from the start, or from a
// few lines on; the blocks small), and on that path with no thread to be
// had: the reports and statuses must be the same, byte for byte.
#include <cstddef>
#include <cstdint>

#include "whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  tessivo::RunOptions one_thread;
  one_thread.threading.threads = false;
  const Outcome alone = run_tessivo(files, one_thread);
  // Threads from the first line, and from the second or third on, when the
  // reading thread starts with the bytes the line reader held.
  for (const std::uint64_t threshold : {0, 24}) {
    for (const bool unavailable : {false, true}) {
      tessivo::RunOptions threaded;
      threaded.threading.threshold = threshold;
      threaded.threading.block = 64;  // small blocks: lines cross them, and long ones grow them
      threaded.threading.threads_unavailable = unavailable;
      const Outcome pipelined = run_tessivo(files, threaded);
      if (alone.report != pipelined.report || alone.status != pipelined.status) __builtin_trap();
    }
  }
  return 0;
}
