#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "baseline/baseline_jobs.h"
#include "baseline/baseline_simulation.h"

namespace tessivo {

// A job that the recorded schedule leaves out, with what its message tells.
struct LeftOutJob {
  std::int32_t id;
  std::int64_t time;  // its submit time, or the recorded start at which it found too few processors
  std::int32_t width;
  std::int64_t free;  // the processors free then (too few only)
};

// The jobs the recorded schedule leaves out, of each kind: their count and
// the first few (kFirstLeftOut at most).
struct RecordedOutcome {
  static constexpr std::size_t kFirstLeftOut = 3;
  std::int64_t without_wait = 0;          // no recorded wait: field 3 below 0
  std::vector<LeftOutJob> first_without_wait;  // by submit time, then id
  std::int64_t too_few = 0;               // too few free processors at the recorded start
  std::vector<LeftOutJob> first_too_few;  // in the order they were met
};

// The schedule that the trace itself records, replayed on processors 0 to
// machine_size-1: each of `jobs` (in order of submit time, then id; none
// wider than the machine) starts at its submit time plus its recorded wait
// and runs for its run time, on the lowest-numbered processors free then.
// Events come in time order: at each time the jobs ending then free their
// processors, then the jobs starting then take theirs, in order of submit
// time, then id. A job without a recorded wait is left out; so is a job
// that finds fewer free processors than its width (the log gives the
// machine more work than it holds), which then takes none. `started` is
// told of each start, in start order. Memory follows the jobs and the
// processors.
RecordedOutcome replay_recorded(std::span<const BaselineJob> jobs, std::int32_t machine_size,
                                const JobStarted& started);

// The lines that tell of the jobs left out, one per kind that has any, each
// ending in a line end; empty when none was.
std::string left_out_text(const RecordedOutcome& outcome);

}  // namespace tessivo
