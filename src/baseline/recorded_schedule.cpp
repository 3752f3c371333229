/*
 * Turns recorded submit and wait times into a schedule in one sweep over time. The replay first
 * filters and sorts the jobs, then walks the starts, with a heap of pending ends returning
 * processors to a shared pool before the next start draws on it. Processor lists are indexed by
 * job, so a heap entry needs just an end and an index. Jobs that cannot be placed are tallied in
 * the outcome, from which the messages are built afterwards.
 */
#include "baseline/recorded_schedule.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <stdexcept>

#include "baseline/free_processors.h"

namespace tessivo {

namespace {

// Past the cap the job is dropped here, so the callers count it separately.
void keep_first(std::vector<LeftOutJob>& first, const LeftOutJob& job) {
  if (first.size() < RecordedOutcome::kFirstLeftOut) first.push_back(job);
}

// A running job by its end, earliest on top of the heap.
struct Completion {
  std::int64_t end;
  std::size_t job;
  bool operator>(const Completion& other) const { return end > other.end; }
};

}  // namespace

RecordedOutcome replay_recorded(std::span<const BaselineJob> jobs, std::int32_t machine_size,
                                const JobStarted& started) {
  RecordedOutcome outcome;
  // The jobs with a recorded start, in order of it; a stable sort keeps
  // those of one start in order of submit time, then id.
  std::vector<std::size_t> by_start;
  by_start.reserve(jobs.size());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const BaselineJob& job = jobs[k];
    // Tested ahead of the wait, so a job too wide throws even when it has no recorded wait, and
    // before `started` has heard of any job.
    if (job.width > machine_size) throw std::invalid_argument("a job is wider than the machine");
    if (job.wait < 0) {
      ++outcome.without_wait;
      keep_first(outcome.first_without_wait, LeftOutJob{job.id, job.submit, job.width, 0});
      continue;
    }
    by_start.push_back(k);
  }
  // Widened before the addition: submit 2000000000 plus wait 1000000000 is 3000000000, beyond 32
  // bits.
  const auto start_of = [&](std::size_t k) { return std::int64_t{jobs[k].submit} + jobs[k].wait; };
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&](std::size_t a, std::size_t b) { return start_of(a) < start_of(b); });

  FreeProcessors free(machine_size);
  std::vector<std::vector<std::int32_t>> processors_of(jobs.size());  // of the running jobs
  std::priority_queue<Completion, std::vector<Completion>, std::greater<>> completions;
  for (const std::size_t k : by_start) {
    const BaselineJob& job = jobs[k];
    const std::int64_t start = start_of(k);
    // The starts never decrease, so an end once passed need not be looked at again. With `<=`, a
    // job ending at 100 frees its processors for one starting at 100, and a job of run time 0 does
    // so for the next at its own start.
    while (!completions.empty() && completions.top().end <= start) {
      std::vector<std::int32_t>& processors = processors_of[completions.top().job];
      free.give_back(processors);
      processors = std::vector<std::int32_t>();  // its memory back
      completions.pop();
    }
    if (job.width > free.free_count()) {
      ++outcome.too_few;
      keep_first(outcome.first_too_few, LeftOutJob{job.id, start, job.width, free.free_count()});
      continue;
    }
    std::vector<std::int32_t>& processors = processors_of[k];
    free.take(job.width, processors);
    completions.push(Completion{start + job.run_time, k});
    started(job, start, processors);
  }
  return outcome;
}

std::string left_out_text(const RecordedOutcome& outcome) {
  std::string text;
  const auto tell = [&](std::int64_t count, const std::vector<LeftOutJob>& first, const char* one,
                        const char* several, const auto& describe) {
    if (count == 0) return;
    text += "tessivo-schedule: " + std::to_string(count) + (count == 1 ? one : several) + " (";
    // With 5 left out and 3 kept, the list opens with "the first: "; with 2 it is complete and
    // needs no such words.
    text += count == 1 ? "" : count > static_cast<std::int64_t>(first.size()) ? "the first: " : "";
    for (std::size_t k = 0; k < first.size(); ++k) {
      if (k > 0) text += "; ";
      text += "job " + std::to_string(first[k].id) + describe(first[k]);
    }
    text += "); the schedule is incomplete\n";
  };
  tell(outcome.without_wait, outcome.first_without_wait,
       " job has no recorded wait and is left out", " jobs have no recorded wait and are left out",
       [](const LeftOutJob& job) { return " submitted at " + std::to_string(job.time); });
  tell(outcome.too_few, outcome.first_too_few,
       " job finds fewer free processors than it needs at its recorded start and is left out",
       " jobs find fewer free processors than they need at their recorded start and are left out",
       [](const LeftOutJob& job) {
         return " at " + std::to_string(job.time) + ", " + std::to_string(job.width) + " needed and " +
                std::to_string(job.free) + " free";
       });
  return text;
}

}  // namespace tessivo
