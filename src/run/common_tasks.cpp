#include "run/common_tasks.h"

#include <algorithm>
#include <cstdint>

#include "audit/metrics.h"

namespace tessivo {

namespace {

// The record of a task on a line that passed: such a line names a task
// that has one.
std::size_t record_of(const TaskTable& table, const ScheduledTask& task) {
  return static_cast<std::size_t>(table.find(task.id));
}

}  // namespace

CommonTasks common_tasks(const TaskFile& tasks, std::vector<ComparedSchedule>& schedules,
                         bool measure, double tau) {
  CommonTasks common;
  // How many of the schedules that passed ran each record's task.
  std::vector<std::uint32_t> runs(static_cast<std::size_t>(tasks.table.size()), 0);
  std::uint32_t passed = 0;
  for (const ComparedSchedule& schedule : schedules) {
    if (schedule.audit.verdict != Verdict::kPassed) continue;
    ++passed;
    for (const ScheduledTask& task : schedule.audit.scheduled) ++runs[record_of(tasks.table, task)];
  }
  if (passed == 0) return common;
  common.count = std::count(runs.begin(), runs.end(), passed);
  for (const ComparedSchedule& schedule : schedules) {
    if (schedule.audit.verdict == Verdict::kPassed &&
        static_cast<std::int64_t>(schedule.audit.scheduled.size()) != common.count) {
      common.differ = true;
    }
  }
  if (!measure) return common;
  common.measured = true;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (runs[r] == passed) common.ids.push_back(tasks.table[static_cast<std::int32_t>(r)].id);
  }
  std::sort(common.ids.begin(), common.ids.end());
  for (ComparedSchedule& schedule : schedules) {
    std::vector<ScheduledTask> kept;
    for (const ScheduledTask& task : schedule.audit.scheduled) {
      if (runs[record_of(tasks.table, task)] == passed) kept.push_back(task);
    }
    if (kept.size() != schedule.audit.scheduled.size()) schedule.metrics = compute_metrics(kept, tasks.m, tau);
  }
  return common;
}

}  // namespace tessivo
