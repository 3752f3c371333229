#include "trace.h"

#include "run/trace_input.h"

namespace tessivo::python {

Trace::Trace(std::string path) : path_(std::move(path)) {
  std::string error;
  tasks_ = load_trace(path_, error);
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

CheckResult Trace::check(std::unique_ptr<ScheduleSource> source, RunSettings settings) const {
  std::optional<std::string> schedule_path;
  if (source->path() != nullptr) schedule_path = *source->path();
  Run run(TraceInput(tasks_, path_), settings);
  const std::string label = source->name();
  run.add_schedule(std::move(source), label);
  RunRecording recording;
  run.add_observer(recording);
  RunResult result = run.execute();
  return CheckResult(std::move(result), std::move(recording), std::move(schedule_path));
}

CheckResult Trace::check_file(const std::string& schedule_path, bool all, double tau,
                              const std::string& name, std::int64_t time_tolerance,
                              std::optional<std::string> workload) const {
  RunSettings settings = settings_of(all, tau);
  settings.time_tolerance = time_tolerance;
  settings.workload = std::move(workload);
  return check(schedule_file_source(schedule_path, name), std::move(settings));
}

CheckResult Trace::check_rows(const ScheduleRows& rows, bool all, double tau, const std::string& name) const {
  return check(schedule_rows_source(rows, name), settings_of(all, tau));
}

}  // namespace tessivo::python
