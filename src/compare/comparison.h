#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "compare/compared_schedule.h"
#include "schedule/schedule_lines.h"
#include "task_file/task_file.h"

namespace tessivo {

// How the schedules of a comparison are checked.
struct ComparisonOptions {
  bool all = false;  // as AuditOptions::all
  double tau = 10;   // the bounded-slowdown threshold of the metrics
  ThreadOptions threading;
  // Told of the lines read and watching every schedule's bytes: one bar for
  // them all, when given.
  Progress* progress = nullptr;
  // Called for each line that passed, with the index of its schedule, as
  // AuditOptions::on_passed. The calls of one schedule come from one thread
  // in schedule order; those of different schedules may come at once.
  std::function<void(std::size_t schedule, std::size_t index, const ScheduledTask&,
                     const std::vector<ProcessorRange>&)>
      on_passed;
  // Called once the task file was read, before any schedule is checked.
  std::function<void(const TaskFile&)> on_task_file;
};

// How many schedules are checked at once: one per core at the most, and no
// more than the memory available holds by the estimates of the largest of
// them; at least one. `estimates` holds each schedule's estimate in bytes.
std::size_t concurrent_checks(std::span<const std::uint64_t> estimates, std::size_t cores,
                              std::uint64_t available);

// The memory a check of the schedule in `path` is expected to take at its
// peak, in bytes, from the file's size and whether it is compressed.
std::uint64_t estimated_check_memory(const std::string& path, std::int32_t m);

// The memory the system can give without swapping, in bytes.
std::uint64_t available_memory();

// What a comparison finds: the machine and the task count as the task file
// settles them (none when it cannot be read), and each schedule's audit and
// metrics, in the order of the paths given.
struct Comparison {
  std::optional<std::int32_t> m;
  std::optional<std::int32_t> n;
  std::vector<ComparedSchedule> schedules;
};

// Reads the task file once and checks the schedule of each path against it,
// several at once as concurrent_checks allows, each with its metrics. As
// for one schedule, every file is opened before any is read, the task file
// first; each schedule ends as its audit alone would: a task file that
// cannot be read gives every schedule its message, a schedule that cannot
// be opened or read its own.
Comparison compare_schedules(const std::string& task_path, std::span<const std::string> paths,
                             std::span<const std::string> labels, const ComparisonOptions& options);

}  // namespace tessivo
