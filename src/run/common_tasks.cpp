/*
 * Finds the tasks shared by the schedules that passed by counting, for each trace record, how many
 * of them ran it; a record is common when its count equals the number that passed. The counts must
 * be complete before anything is compared with them, so sizes and metrics are handled in later
 * loops. The counting needs a passed schedule to list a task at most once.
 */
#include "run/common_tasks.h"

#include <algorithm>
#include <cstdint>

#include "audit/metrics.h"

namespace tessivo {

namespace {

// How many of the schedules that passed ran the task of each record of
// `table`, at its record index. A line that passed names a task that has a
// record; one without would count nowhere.
class RecordRuns {
 public:
  explicit RecordRuns(const TaskTable& table)
      : table_(table), runs_(static_cast<std::size_t>(table.size()), 0) {}

  void add(const ScheduledTask& task) {
    if (const std::int32_t record = table_.find(task.id); record >= 0) ++runs_[static_cast<std::size_t>(record)];
  }
  std::uint32_t of(const ScheduledTask& task) const {
    const std::int32_t record = table_.find(task.id);
    // Zero never matches `passed`, which is at least 1 when this is asked, so a line without a
    // record is not kept.
    return record >= 0 ? runs_[static_cast<std::size_t>(record)] : 0;
  }
  const std::vector<std::uint32_t>& by_record() const { return runs_; }

 private:
  const TaskTable& table_;
  std::vector<std::uint32_t> runs_;
};

}  // namespace

CommonTasks common_tasks(const TaskFile& tasks, std::vector<ComparedSchedule>& schedules,
                         bool measure, double tau) {
  CommonTasks common;
  RecordRuns runs(tasks.table);
  std::uint32_t passed = 0;
  for (const ComparedSchedule& schedule : schedules) {
    if (schedule.audit.verdict != Verdict::kPassed) continue;
    ++passed;
    for (const ScheduledTask& task : schedule.audit.scheduled) runs.add(task);
  }
  // Without this return, records that were run zero times would all equal `passed` and count as
  // common.
  if (passed == 0) return common;
  const std::vector<std::uint32_t>& by_record = runs.by_record();
  common.count = std::count(by_record.begin(), by_record.end(), passed);
  // A passed schedule holds every common task, so a different size means it ran others too: with
  // tasks 1, 2, 3 in one and 1, 2 in another, the count is 2 and the first sets `differ`.
  for (const ComparedSchedule& schedule : schedules) {
    if (schedule.audit.verdict == Verdict::kPassed &&
        static_cast<std::int64_t>(schedule.audit.scheduled.size()) != common.count) {
      common.differ = true;
    }
  }
  if (!measure) return common;
  common.measured = true;
  for (std::size_t r = 0; r < by_record.size(); ++r) {
    if (by_record[r] == passed) common.ids.push_back(tasks.table[static_cast<std::int32_t>(r)].id);
  }
  std::sort(common.ids.begin(), common.ids.end());
  for (ComparedSchedule& schedule : schedules) {
    std::vector<ScheduledTask> kept;
    for (const ScheduledTask& task : schedule.audit.scheduled) {
      if (runs.of(task) == passed) kept.push_back(task);
    }
    if (kept.size() != schedule.audit.scheduled.size()) schedule.metrics = compute_metrics(kept, tasks.m, tau);
  }
  return common;
}

}  // namespace tessivo
