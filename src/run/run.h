#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "compare/compared_schedule.h"
#include "io/progress.h"
#include "run/schedule_source.h"
#include "run/trace_input.h"
#include "schedule/schedule_lines.h"

namespace tessivo {

// What every schedule of a run is checked with.
struct RunSettings {
  // Go on after a violation: every line tessivo would read is checked.
  bool all = false;
  double tau = 10;  // the bounded-slowdown threshold of the metrics
  // Of several schedules, measure every one over the tasks that every
  // schedule that passed ran (common_tasks(), run/common_tasks.h).
  bool common_tasks = false;
  ThreadOptions threading;
  FormatOptions formats;
  // Told of the lines read and watching every schedule's bytes: one bar for
  // them all, when given.
  Progress* progress = nullptr;
};

// What a run found: the machine and the task count as the trace settles
// them (none when it was not read), and each schedule's audit and metrics,
// in the order the schedules were given. A single schedule is a comparison
// of one.
struct RunResult {
  std::string trace;  // the trace's path, as given
  std::shared_ptr<const TaskFile> tasks;  // the trace, once read
  std::optional<std::int32_t> m;
  std::optional<std::int32_t> n;
  std::vector<ComparedSchedule> schedules;
  // How titles name each schedule: its file's display name, or a name given.
  std::vector<std::string> names;
  // Of several schedules checked against the trace, the tasks the ones that
  // passed ran together.
  CommonTasks common;

  // 0 when tessivo passes every schedule, else 1.
  int exit_status() const;
};

// What an output sees of a run while it goes: the trace once it was read,
// then each line that passed. The lines of one schedule come from one
// thread, in schedule order; those of different schedules may come at once.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void trace_read(const TaskFile&) {}
  // Whether passed() is wanted: the check calls nothing per line otherwise.
  virtual bool wants_lines() const { return false; }
  // Line `index` among schedule `schedule`'s scheduled tasks passed, on
  // `processors` (as the line lists them, in ranges of consecutive numbers).
  virtual void passed(std::size_t /*schedule*/, std::size_t /*index*/, const ScheduledTask&,
                      std::span<const ProcessorRange> /*processors*/) {}
};

// One run: a trace, read once, the schedules checked against it, and the
// observers that make the outputs. Every input is opened before anything is
// read, the trace first; each schedule then ends as a check of it alone
// would: a trace that cannot be read gives every schedule its message, a
// schedule that cannot be opened or read its own. Several schedules are
// checked at once, as many as the cores and the memory allow.
class Run {
 public:
  Run(TraceInput trace, RunSettings settings);

  // Adds a schedule; `label` is its name in the comparison's tables.
  void add_schedule(std::unique_ptr<ScheduleSource> source, std::string label);
  // Adds an observer, which must outlive execute().
  void add_observer(RunObserver& observer) { observers_.push_back(&observer); }

  std::size_t schedule_count() const { return sources_.size(); }
  const ScheduleSource& source(std::size_t k) const { return *sources_[k]; }
  const TraceInput& trace() const { return trace_; }

  // Opens, reads and checks everything, once. Throws what the observers
  // throw, and std::bad_alloc.
  RunResult execute();

 private:
  void check_all(const TaskFile& tasks, RunResult& result, const std::vector<bool>& opened);

  TraceInput trace_;
  RunSettings settings_;
  std::vector<std::unique_ptr<ScheduleSource>> sources_;
  std::vector<std::string> labels_;
  std::vector<RunObserver*> observers_;
};

}  // namespace tessivo
