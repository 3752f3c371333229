/*
 * Runs the baseline simulation and keeps its schedule as columns, then prints such columns as
 * schedule lines. make_baseline reports each started job through a callback, which appends one
 * entry to every column and the job's processors to one flat array. The rows get their view of
 * that array only after the last append, and are settled before the schedule is handed out as
 * const. baseline_text cuts each row's processors out of the array again by its offsets.
 */
#include "baseline_schedule.h"

#include "baseline/line_order.h"
#include "io/report.h"

namespace tessivo::python {

std::shared_ptr<const BaselineSchedule> make_baseline_schedule(const TaskFile& tasks, const BaselinePlan& plan) {
  auto schedule = std::make_shared<BaselineSchedule>();
  const BaselineJobs jobs = baseline_jobs_of(tasks);
  ScheduleRows& rows = schedule->rows;
  rows.id.reserve(jobs.jobs.size());
  rows.start.reserve(jobs.jobs.size());
  rows.finish.reserve(jobs.jobs.size());
  rows.offsets.reserve(jobs.jobs.size() + 1);
  // Every job starts once, on its width of processors: room for all of them
  // at once, so that the simulation never waits for the table to be copied.
  std::size_t assignments = 0;
  for (const BaselineJob& job : jobs.jobs) assignments += static_cast<std::size_t>(job.width);
  LargeVector<std::int32_t>& processors = schedule->processors;
  processors.reserve(assignments);
  schedule->outcome = make_baseline(jobs, tasks.m, plan,
                                    [&](std::int32_t id, std::int64_t start, std::int64_t finish,
                                        std::span<const std::int32_t> taken) {
                                      // Both fit: make_baseline refuses a finish past 32 bits.
                                      rows.id.push_back(id);
                                      rows.start.push_back(static_cast<std::int32_t>(start));
                                      rows.finish.push_back(static_cast<std::int32_t>(finish));
                                      processors.insert(processors.end(), taken.begin(), taken.end());
                                      // Pushed after the insert, so it is the row's end: jobs of
                                      // width 2 and then 3 push 2 and 5, and the second job's
                                      // processors are entries 2 to 4.
                                      rows.offsets.push_back(static_cast<std::int64_t>(processors.size()));
                                    });
  // A span taken before the inserts would have missed what they added.
  rows.borrowed_processors = std::span<const std::int32_t>(processors);
  rows.settle();
  return schedule;
}

std::string baseline_text(const BaselineSchedule& schedule) {
  const ScheduleRows& rows = schedule.rows;
  Report out;
  for (std::int64_t k = 0; k < rows.size(); ++k) {
    const auto processors = rows.all_processors().subspan(
        static_cast<std::size_t>(rows.offsets[k]), static_cast<std::size_t>(rows.offsets[k + 1] - rows.offsets[k]));
    write_schedule_line(out, rows.id[k], rows.start[k], rows.finish[k], processors);
  }
  out.flush();
  return out.text();
}

}  // namespace tessivo::python
