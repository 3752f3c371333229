/*
 * Runs a whole check in fixed stages: open the inputs, read the trace, tell the observers, check
 * the schedules and, for several, work out their common tasks. Sources, labels and results share
 * one index per schedule, which also identifies it to observers. Input failures become error
 * verdicts in the result, while exceptions from the checks are carried out of the worker threads
 * and thrown to the caller.
 */
#include "run/run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "audit/metrics.h"
#include "run/check_memory.h"
#include "run/common_tasks.h"

namespace tessivo {

int RunResult::exit_status() const {
  for (const ComparedSchedule& schedule : schedules) {
    if (schedule.audit.exit_status() != 0) return 1;
  }
  return 0;
}

Run::Run(TraceInput trace, RunSettings settings)
    : trace_(std::move(trace)), settings_(settings) {}

void Run::add_schedule(std::unique_ptr<ScheduleSource> source, std::string label) {
  sources_.push_back(std::move(source));
  labels_.push_back(std::move(label));
}

RunResult Run::execute() {
  const std::size_t count = sources_.size();
  RunResult result;
  result.trace = trace_.path();
  result.schedules.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    ComparedSchedule& schedule = result.schedules[k];
    schedule.label = labels_[k];
    const std::string* path = sources_[k]->path();
    schedule.file = path != nullptr ? *path : sources_[k]->name();
    result.names.push_back(sources_[k]->name());
    // Metrics of no tasks, so that a run that stops early still returns some; they are computed
    // again once the machine's size is known.
    schedule.metrics = compute_metrics({}, 0, settings_.tau);
  }
  const auto fail = [&](std::size_t k, const std::string& message) {
    result.schedules[k].audit.verdict = Verdict::kError;
    result.schedules[k].audit.message = message;
  };

  // Every input is opened before anything is read, the trace first.
  if (const std::optional<std::string> error = trace_.open()) {
    for (std::size_t k = 0; k < count; ++k) fail(k, *error);
    return result;
  }
  std::vector<bool> opened(count, false);
  for (std::size_t k = 0; k < count; ++k) {
    if (const std::optional<std::string> error = sources_[k]->open()) {
      fail(k, *error);
    } else {
      opened[k] = true;
    }
  }
  // The trace is read when there is a schedule to check against it, and
  // for a comparison, whose outputs name the trace's machine in any case.
  if (count == 1 && !opened.front()) return result;
  std::string refusal;
  const std::shared_ptr<const TaskFile> tasks = trace_.read(refusal);
  // A schedule that failed to open keeps its own message; only the opened ones get the trace's.
  if (!tasks) {
    for (std::size_t k = 0; k < count; ++k) {
      if (opened[k]) fail(k, refusal);
    }
    return result;
  }
  // Shared ownership keeps the trace alive in the result after the run is gone.
  result.tasks = tasks;
  result.m = tasks->m;
  result.n = tasks->n;
  // This happens before any worker starts, so trace_read() comes before every passed() call.
  for (RunObserver* observer : observers_) observer->trace_read(*tasks);
  for (std::size_t k = 0; k < count; ++k) {
    result.schedules[k].metrics = compute_metrics({}, tasks->m, settings_.tau);
  }
  if (settings_.progress != nullptr) {
    for (std::size_t k = 0; k < count; ++k) {
      if (opened[k]) sources_[k]->watch(*settings_.progress);
    }
  }
  check_all(*tasks, result, opened);
  // This must follow check_all(), since it reads every verdict and scheduled line and may replace
  // metrics computed there.
  if (count > 1) {
    result.common = common_tasks(*tasks, result.schedules, settings_.common_tasks, settings_.tau);
  }
  return result;
}

// The calling thread and the workers take indices from one counter. With three schedules and two
// threads, the first to finish its schedule takes the third. Each index is handed out once, so
// results are written without a lock, and `opened` is only read here.
void Run::check_all(const TaskFile& tasks, RunResult& result, const std::vector<bool>& opened) {
  const std::size_t count = sources_.size();
  std::vector<RunObserver*> line_observers;
  for (RunObserver* observer : observers_) {
    if (observer->wants_lines()) line_observers.push_back(observer);
  }

  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) {
      if (!opened[k]) continue;
      try {
        AuditOptions audit;
        audit.all = settings_.all;
        audit.threading = settings_.threading;
        audit.progress = settings_.progress;
        audit.formats = settings_.formats;
        if (!line_observers.empty()) {
          // The callback adds the schedule's index to each line. It runs on whichever thread
          // checks that schedule, so an observer that wants lines must cope with calls for
          // different schedules at once.
          audit.on_passed = [&line_observers, k](std::size_t index, const ScheduledTask& task,
                                                 const std::vector<ProcessorRange>& processors) {
            for (RunObserver* observer : line_observers) observer->passed(k, index, task, processors);
          };
        }
        ComparedSchedule& schedule = result.schedules[k];
        schedule.audit = sources_[k]->check(tasks, audit);
        schedule.metrics = compute_metrics(schedule.audit.scheduled, tasks.m, settings_.tau);
      } catch (...) {
        // An exception that left a thread's function would end the program, so the first one is
        // kept for the calling thread and later ones are dropped.
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        next = count;  // the others stop at their next schedule
      }
    }
  };

  // One schedule is checked on this thread; several at once, as many as the
  // cores and the memory their checks are estimated to take allow.
  std::size_t together = 1;
  if (count > 1 && settings_.threading.threads) {
    std::vector<std::uint64_t> estimates;
    for (const std::unique_ptr<ScheduleSource>& source : sources_) {
      estimates.push_back(source->memory_estimate(tasks.m));
    }
    // hardware_concurrency() may return 0 when the number is unknown.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    together = concurrent_checks(estimates, cores, available_memory());
  }
  std::vector<std::thread> workers;
  // Counting starts at 1 because the calling thread is one of those checking: `together` of 4
  // starts three workers.
  for (std::size_t k = 1; k < together && !settings_.threading.threads_unavailable; ++k) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer at once: this thread does the rest
    }
  }
  work();
  // Workers use this function's locals by reference, so all must have ended before it returns or
  // throws; the join also makes `failure` readable without the lock.
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tessivo
