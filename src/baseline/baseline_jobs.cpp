/*
 * Selects from a trace the tasks a batch scheduler has to place. One pass over the ids drops tasks
 * of zero length, counts those too wide for the machine and gives the others an estimate; a sort
 * then puts them in queue order.
 */
#include "baseline/baseline_jobs.h"

#include <algorithm>

namespace tessivo {

// A run time of 100 gives 300 with a request of 300, but 100 with a request of 60 or -1.
std::int64_t job_estimate(std::int64_t run_time, std::int64_t requested_time) {
  return requested_time > 0 ? std::max(run_time, requested_time) : run_time;
}

BaselineJobs collect_baseline_jobs(const TaskFile& tasks, std::int64_t machine_size) {
  BaselineJobs result;
  const TaskTable& table = tasks.table;
  const bool has_details = table.has_details();
  table.for_each_id(tasks.n, [&](IdEntry entry) {
    const TaskRecord& record = table[entry.index];
    if (record.duration == 0) return;  // tessivo needs no line for it
    // Tested after the zero duration, so a wide task of no length is not counted as too wide.
    if (record.width > machine_size) {
      if (result.too_wide == 0) result.first_too_wide = entry.id;  // ids come in increasing order
      ++result.too_wide;
      return;
    }
    const RecordDetails details = has_details ? table.details(entry.index) : RecordDetails{};
    result.jobs.push_back(BaselineJob{entry.id, record.ready, record.duration,
                                      // an SWF trace's requested time is 32 bits
                                      static_cast<std::int32_t>(job_estimate(record.duration, details.requested_time)),
                                      record.width, details.wait});
  });
  // std::sort is not stable, so the id has to decide between equal submit times.
  std::sort(result.jobs.begin(), result.jobs.end(), [](const BaselineJob& a, const BaselineJob& b) {
    return a.submit != b.submit ? a.submit < b.submit : a.id < b.id;
  });
  return result;
}

}  // namespace tessivo
