#include "baseline_schedule.h"

#include <limits>
#include <stdexcept>

#include "baseline/baseline_jobs.h"
#include "baseline/line_order.h"
#include "io/report.h"

namespace tessivo::python {

std::shared_ptr<const BaselineSchedule> make_baseline_schedule(const TaskFile& tasks, QueuePolicy policy,
                                                              QueueOrder order) {
  auto schedule = std::make_shared<BaselineSchedule>();
  const BaselineJobs jobs = collect_baseline_jobs(tasks, tasks.m);
  schedule->too_wide = jobs.too_wide;
  schedule->first_too_wide = jobs.first_too_wide;
  ScheduleRows& rows = schedule->rows;
  rows.id.reserve(jobs.jobs.size());
  rows.start.reserve(jobs.jobs.size());
  rows.finish.reserve(jobs.jobs.size());
  rows.offsets.reserve(jobs.jobs.size() + 1);
  simulate_baseline(jobs.jobs, tasks.m, policy, order,
                    [&](const BaselineJob& job, std::int64_t start, std::span<const std::int32_t> processors) {
                      const std::int64_t finish = start + job.run_time;
                      if (finish > std::numeric_limits<std::int32_t>::max()) {
                        throw std::overflow_error("job " + std::to_string(job.id) + " would finish at " +
                                                  std::to_string(finish) +
                                                  ", past the largest time tessivo reads (2147483647)");
                      }
                      rows.id.push_back(job.id);
                      rows.start.push_back(static_cast<std::int32_t>(start));
                      rows.finish.push_back(static_cast<std::int32_t>(finish));
                      rows.processors.insert(rows.processors.end(), processors.begin(), processors.end());
                      rows.offsets.push_back(static_cast<std::int64_t>(rows.processors.size()));
                    });
  rows.settle();
  return schedule;
}

std::string baseline_text(const BaselineSchedule& schedule) {
  const ScheduleRows& rows = schedule.rows;
  Report out;
  for (std::int64_t k = 0; k < rows.size(); ++k) {
    const auto processors = std::span(rows.processors).subspan(
        static_cast<std::size_t>(rows.offsets[k]), static_cast<std::size_t>(rows.offsets[k + 1] - rows.offsets[k]));
    write_schedule_line(out, rows.id[k], rows.start[k], rows.finish[k], processors);
  }
  out.flush();
  return out.text();
}

}  // namespace tessivo::python
