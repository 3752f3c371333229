#include "batsim/trace_jobs.h"

#include "io/fixed_point.h"

namespace tessivo {

TraceJob TraceJobs::operator[](std::int32_t index) const {
  const TaskRecord& record = tasks_.table[index];
  if (is_workload()) {
    const ExactJob& job = tasks_.exact->jobs[static_cast<std::size_t>(index)];
    return {job.submit, job.duration, job.walltime, record.width};
  }
  TraceJob job{record.ready * kMicroseconds, record.duration * kMicroseconds, ExactJob::kNone,
               record.width};
  if (tasks_.table.has_details()) {
    const std::int32_t requested = tasks_.table.details(index).requested_time;
    if (requested > 0) job.walltime = requested * kMicroseconds;
  }
  return job;
}

std::string seconds_text(std::int64_t microseconds) { return fixed_point_text(microseconds, kMicroseconds); }

std::optional<std::string> duration_problem(const JobsRow& row, const TraceJob& job,
                                            std::int64_t tolerance) {
  const std::int64_t ran = row.finish - row.start;
  // The message's start, written only for a row at fault.
  const auto processed = [&] { return "processed for " + seconds_text(ran); };
  switch (row.state) {
    case JobState::kCompleted:
      if (job.duration != ExactJob::kNone &&
          (ran > job.duration + tolerance || ran < job.duration - tolerance)) {
        return processed() + " which is different than required processing time " + seconds_text(job.duration);
      }
      return std::nullopt;
    case JobState::kWalltimeReached:
      if (job.walltime == ExactJob::kNone) return std::string("reached its walltime, which it has not");
      if (ran > job.walltime + tolerance || ran < job.walltime - tolerance) {
        return processed() + " which is different than its walltime " + seconds_text(job.walltime);
      }
      return std::nullopt;
    case JobState::kKilled:
    case JobState::kFailed:
      if (job.duration != ExactJob::kNone && ran > job.duration + tolerance) {
        return processed() + " which is more than required processing time " + seconds_text(job.duration);
      }
      if (job.walltime != ExactJob::kNone && ran > job.walltime + tolerance) {
        return processed() + " which is more than its walltime " + seconds_text(job.walltime);
      }
      return std::nullopt;
    case JobState::kRejected:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tessivo
