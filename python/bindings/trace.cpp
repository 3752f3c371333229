/*
 * Loads a task file into an immutable TaskFile shared by pointer, runs schedules against it, and
 * cuts windows of its tasks into new traces. Each compare call builds its own Run and outcome, so
 * calls share just the task data. Windows need a second read of the source, done on first request
 * and kept in a holder that copies of a Trace share. A window is parsed from text in memory and
 * can itself be compared or cut again.
 */
#include "trace.h"

#include "audit/audit.h"
#include "run/run.h"
#include "run/trace_input.h"

namespace tessivo::python {

Trace::Trace(std::string path, TaskCount count) : path_(std::move(path)), count_(count) {
  std::string error;
  tasks_ = load_trace(path_, error, count);
  if (!tasks_) throw TraceError(error);
}

Trace::Trace(std::string path, std::shared_ptr<const std::string> text)
    : path_(std::move(path)), text_(std::move(text)) {
  LineReader reader;
  reader.open_text(*text_);
  std::string error;
  std::optional<TaskFile> tasks = read_audited_task_file(reader, path_, error, TaskCount::kHeader);
  if (!tasks) throw TraceError(error);
  tasks_ = std::make_shared<const TaskFile>(std::move(*tasks));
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
  // The path is copied before the source is moved into the run, since the moved-from pointer can't
  // be asked for it afterwards.
  for (std::size_t k = 0; k < sources.size(); ++k) {
    paths.push_back(sources[k]->path() ? std::optional<std::string>(*sources[k]->path()) : std::nullopt);
    run.add_schedule(std::move(sources[k]), std::move(labels[k]));
  }
  auto outcome = std::make_shared<RunOutcome>();
  // Sized from the run's schedule count, so it has to follow the loop that adds them.
  outcome->recording = RunRecording(run.schedule_count());
  outcome->paths = std::move(paths);
  run.add_observer(outcome->recording);
  outcome->result = run.execute();
  return ComparisonResult(std::move(outcome));
}

const TraceWindows& Trace::windows() const {
  if (tasks_->exact) {
    throw std::invalid_argument("windows are cut from SWF traces; " + path_ + " is a Batsim workload");
  }
  // If the read throws, the flag stays unset and the next caller tries again; concurrent callers
  // wait for the one reading.
  std::call_once(cut_->once, [&] {
    LineReader file;
    std::string error;
    std::optional<TraceWindows> windows;
    // A window's path is only a label for messages, so its text must be tried before any file is
    // opened.
    if (text_) {
      file.open_text(*text_);
      windows = TraceWindows::read(file, path_, error, count_);
    } else if (file.open(path_)) {
      windows = TraceWindows::read(file, path_, error, count_);
    }
    // An empty error here means the open failed, as nothing has written a message.
    if (!windows) throw TraceError(error.empty() ? "cannot open " + path_ + " again" : error);
    cut_->windows = std::make_shared<const TraceWindows>(std::move(*windows));
  });
  return *cut_->windows;
}

Trace Trace::window(std::int32_t first_id, std::int64_t jobs) const {
  const TraceWindows& windows = this->windows();
  const std::optional<std::size_t> position = windows.position_of(first_id);
  if (!position) {
    throw std::invalid_argument("no task of " + path_ + " has the id " + std::to_string(first_id));
  }
  const std::size_t after = windows.tasks() - *position;  // the tasks from first_id on
  // With 10 tasks and first_id at position 7, after is 3, so 1 to 3 jobs pass. Testing jobs < 1
  // first keeps a negative count from turning into a huge unsigned one.
  if (jobs < 1 || static_cast<std::size_t>(jobs) > after) {
    throw std::invalid_argument("a window from the task " + std::to_string(first_id) + " holds 1 to " +
                                std::to_string(after) + " jobs, not " + std::to_string(jobs));
  }
  // A window is a trace tessivo reads: its header has the trace's keys and
  // its own task count.
  return Trace(path_ + ", " + std::to_string(jobs) + " jobs from " + std::to_string(first_id),
               std::make_shared<const std::string>(windows.window(*position, static_cast<std::size_t>(jobs))));
}

}  // namespace tessivo::python
