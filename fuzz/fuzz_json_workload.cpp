// Any bytes read as a Batsim JSON workload: refused with a message, or a
// task file whose table and exact times agree: a record per job, each id
// found at its own record, none above n, every time held whole in seconds.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batsim/json_workload.h"
#include "io/fixed_point.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<tessivo::TaskFile> tasks = tessivo::read_json_workload(text, error);
  if (!tasks) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!tasks->exact || tasks->m < 1 || tasks->exact->resources != tasks->m) __builtin_trap();
  const auto& jobs = tasks->exact->jobs;
  if (static_cast<std::size_t>(tasks->table.size()) != jobs.size()) __builtin_trap();
  std::int64_t unfixed = 0;
  for (std::int32_t k = 0; k < tasks->table.size(); ++k) {
    const tessivo::TaskRecord& record = tasks->table[k];
    const tessivo::ExactJob& job = jobs[static_cast<std::size_t>(k)];
    if (record.id < 0 || record.id > tasks->n || tasks->table.find(record.id) != k) __builtin_trap();
    // Every time is held whole in seconds, never cut: the table's 32-bit
    // seconds up to the largest they hold, the task file's seconds beyond.
    const auto table_seconds = [](std::int64_t seconds) { return std::min<std::int64_t>(seconds, INT32_MAX); };
    const std::int64_t ready = job.submit / tessivo::kMicroseconds;
    if (record.width < 0 || job.submit < 0 || tasks->ready_seconds(k) != ready ||
        record.ready != table_seconds(ready)) {
      __builtin_trap();
    }
    if (job.duration == tessivo::ExactJob::kNone) {
      ++unfixed;
      if (record.duration != -1 || tasks->duration_seconds(k) != -1) __builtin_trap();
    } else {
      const std::int64_t duration = job.duration / tessivo::kMicroseconds;
      if (job.duration < 0 || tasks->duration_seconds(k) != duration ||
          record.duration != table_seconds(duration)) {
        __builtin_trap();
      }
    }
    const std::int64_t requested = tasks->table.details(k).requested_time;
    const bool walltime_held = job.walltime == tessivo::ExactJob::kNone
                                   ? requested == -1
                                   : job.walltime >= 0 && requested == job.walltime / tessivo::kMicroseconds;
    if (!walltime_held) __builtin_trap();
  }
  if (unfixed != tasks->exact->unfixed) __builtin_trap();
  return 0;
}
