/*
 * Turns the passed lines of one schedule into parallel columns, a row per entry of the audit's
 * scheduled list. Times and width come from the line itself, the requested time and the estimate
 * draw on the trace record found by the task's id, and the measures come from task_measures with
 * the tau held in the schedule's metrics. One loop appends to every vector once per task, so the
 * columns keep equal lengths and an index means the same task in each.
 */
#include "run/task_columns.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "audit/metrics.h"
#include "baseline/baseline_jobs.h"

namespace tessivo {

namespace {

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  });
}

}  // namespace

bool TaskColumns::operator==(const TaskColumns& other) const {
  return precision == other.precision && id == other.id && user == other.user && submit == other.submit &&
         start == other.start && finish == other.finish && run == other.run && width == other.width &&
         requested == other.requested && estimate == other.estimate && wait == other.wait &&
         turnaround == other.turnaround && same_bits(slowdown, other.slowdown) &&
         same_bits(bounded_slowdown, other.bounded_slowdown);
}

TaskColumns task_columns(const ComparedSchedule& schedule, const TaskFile& tasks) {
  TaskColumns columns;
  const std::vector<ScheduledTask>& scheduled = schedule.audit.scheduled;
  const std::size_t count = scheduled.size();
  columns.precision = time_precision(schedule.audit);
  for (std::vector<std::int32_t>* column :
       {&columns.id, &columns.user, &columns.width}) {
    column->reserve(count);
  }
  for (std::vector<std::int64_t>* column : {&columns.submit, &columns.start, &columns.finish, &columns.run,
                                            &columns.requested, &columns.estimate, &columns.wait,
                                            &columns.turnaround}) {
    column->reserve(count);
  }
  for (std::vector<double>* column : {&columns.slowdown, &columns.bounded_slowdown}) column->reserve(count);

  const TaskTable& table = tasks.table;
  const bool details = table.has_details();
  for (const ScheduledTask& task : scheduled) {
    // A line that passed named the record the checker found for its id.
    const std::int32_t index = table.find(task.id);
    // Stays -1 when the trace keeps no details or the id has no record; the index must be tested
    // before it is used for a lookup.
    const std::int64_t requested =
        details && index != TaskTable::kNoRecord ? table.details(index).requested_time : -1;
    const TaskMeasures measures = task_measures(task, schedule.metrics.tau);
    columns.id.push_back(task.id);
    columns.user.push_back(task.user);
    columns.submit.push_back(task.ready);
    columns.start.push_back(task.start);
    columns.finish.push_back(task.finish);
    columns.run.push_back(task.duration);
    columns.width.push_back(task.width);
    columns.requested.push_back(requested);
    // The baselines plan in whole seconds; the record's run time is one.
    const std::int64_t run_seconds = index != TaskTable::kNoRecord ? tasks.duration_seconds(index) : -1;
    columns.estimate.push_back(job_estimate(run_seconds, requested));
    columns.wait.push_back(measures.wait);
    columns.turnaround.push_back(measures.turnaround);
    // A missing slowdown still takes a place in the column as NaN; skipping it would shift the
    // later rows against the other columns.
    columns.slowdown.push_back(measures.slowdown.value_or(std::numeric_limits<double>::quiet_NaN()));
    columns.bounded_slowdown.push_back(measures.bounded_slowdown);
  }
  return columns;
}

}  // namespace tessivo
