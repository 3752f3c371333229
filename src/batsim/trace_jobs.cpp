/*
 * Gives a trace record's times in microseconds and checks a jobs.csv row's run time against them.
 * TraceJobs::operator[] takes a workload's exact times or scales an SWF record's seconds;
 * duration_problem then holds finish - start against that TraceJob, by the rule of the row's final
 * state, and returns the text of the first rule broken.
 */
#include "batsim/trace_jobs.h"

#include "io/fixed_point.h"
#include "schedule/violation.h"

namespace tessivo {

TraceJob TraceJobs::operator[](std::int32_t index) const {
  const TaskRecord& record = tasks_.table[index];
  if (is_workload()) {
    // The exact jobs stand in the table's order, so one index serves both; the width comes from
    // the table either way.
    const ExactJob& job = tasks_.exact->jobs[static_cast<std::size_t>(index)];
    return {job.submit, job.duration, job.walltime, record.width};
  }
  TraceJob job{record.ready * kMicroseconds, record.duration * kMicroseconds, ExactJob::kNone,
               record.width};
  if (tasks_.table.has_details()) {
    const std::int64_t requested = tasks_.table.details(index).requested_time;
    if (requested > 0) job.walltime = requested * kMicroseconds;
  }
  return job;
}


std::optional<std::string> duration_problem(const JobsRow& row, const TraceJob& job,
                                            std::int64_t tolerance) {
  const std::int64_t ran = row.finish - row.start;
  switch (row.state) {
    case JobState::kCompleted:
      // With a duration of 10,000,000 and a tolerance of 1,000, a run of 10,001,000 passes and one
      // of 10,001,001 does not.
      if (job.duration != ExactJob::kNone &&
          (ran > job.duration + tolerance || ran < job.duration - tolerance)) {
        return row_text::processed_against_duration(seconds_text(ran), seconds_text(job.duration), true);
      }
      return std::nullopt;
    case JobState::kWalltimeReached:
      // Reaching a walltime the job does not have is itself a problem.
      if (job.walltime == ExactJob::kNone) return row_text::walltime_it_has_not();
      if (ran > job.walltime + tolerance || ran < job.walltime - tolerance) {
        return row_text::processed_against_walltime(seconds_text(ran), seconds_text(job.walltime), true);
      }
      return std::nullopt;
    case JobState::kKilled:
    case JobState::kFailed:
      // Only the upper bound counts here; the duration is tested first, so its text wins when both
      // are exceeded.
      if (job.duration != ExactJob::kNone && ran > job.duration + tolerance) {
        return row_text::processed_against_duration(seconds_text(ran), seconds_text(job.duration), false);
      }
      if (job.walltime != ExactJob::kNone && ran > job.walltime + tolerance) {
        return row_text::processed_against_walltime(seconds_text(ran), seconds_text(job.walltime), false);
      }
      return std::nullopt;
    case JobState::kRejected:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tessivo
