#include "trace.h"

#include "run/run.h"
#include "run/trace_input.h"

namespace tessivo::python {

Trace::Trace(std::string path) : path_(std::move(path)) {
  std::string error;
  tasks_ = load_trace(path_, error);
  if (!tasks_) throw TraceError(error);
}

CheckResult Trace::check(std::unique_ptr<ScheduleSource> source, bool all, double tau) const {
  RunSettings settings;
  settings.all = all;
  settings.tau = tau;
  settings.threading = thread_options_from_environment();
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
                              const std::string& name) const {
  return check(schedule_file_source(schedule_path, name), all, tau);
}

CheckResult Trace::check_rows(const ScheduleRows& rows, bool all, double tau, const std::string& name) const {
  return check(schedule_rows_source(rows, name), all, tau);
}

}  // namespace tessivo::python
