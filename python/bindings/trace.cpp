/*
 * Loads a task file once and compares schedules against it, each comparison being a fresh Run over
 * the same loaded tasks.
 */
#include "trace.h"

#include "run/run.h"
#include "run/trace_input.h"

namespace tessivo::python {

Trace::Trace(std::string path, TaskCount count) : path_(std::move(path)) {
  std::string error;
  // Reads through path_, since the parameter has been moved from by now.
  tasks_ = load_trace(path_, error, count);
  if (!tasks_) throw TraceError(error);
}

namespace {

RunSettings settings_of(bool all, double tau) {
  RunSettings settings;
  settings.all = all;
  settings.tau = tau;
  settings.threading = thread_options_from_environment();
  return settings;
}

}  // namespace

ComparisonResult Trace::compare(std::vector<std::unique_ptr<ScheduleSource>> sources,
                                std::vector<std::string> labels, bool all, double tau, bool common_tasks,
                                FormatOptions formats) const {
  RunSettings settings = settings_of(all, tau);
  settings.common_tasks = common_tasks;
  settings.formats = std::move(formats);
  Run run(TraceInput(tasks_, path_), std::move(settings));
  std::vector<std::optional<std::string>> paths;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    // The path is copied out here because the next statement moves the source away and leaves
    // sources[k] null.
    paths.push_back(sources[k]->path() ? std::optional<std::string>(*sources[k]->path()) : std::nullopt);
    run.add_schedule(std::move(sources[k]), std::move(labels[k]));
  }
  auto outcome = std::make_shared<RunOutcome>();
  // Sized from schedule_count(), so every source must be added before this line, and the recording
  // must be registered before execute().
  outcome->recording = RunRecording(run.schedule_count());
  outcome->paths = std::move(paths);
  run.add_observer(outcome->recording);
  outcome->result = run.execute();
  return ComparisonResult(std::move(outcome));
}

}  // namespace tessivo::python
