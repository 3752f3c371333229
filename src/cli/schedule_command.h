#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "baseline/baseline_simulation.h"
#include "baseline/line_order.h"
#include "task_file/header.h"

namespace tessivo {

// tessivo-schedule's usage text.
extern const char* const kScheduleUsage;

// What tessivo-schedule's command line asks for.
struct ScheduleOptions {
  std::optional<QueuePolicy> policy;
  bool recorded = false;  // --policy recorded: the trace's own schedule, which has no queue
  QueueOrder order = QueueOrder::kSubmit;
  bool order_given = false;
  TaskCount task_count = TaskCount::kHeader;
  std::string trace;
  std::string output = "-";  // standard output
  // Not in the usage text: the line orders that the tests and benchmarks
  // give the checker.
  LineOrder line_order = LineOrder::kStart;
  std::uint64_t seed = 1;
  bool help = false;
  bool version = false;
};

// Reads the command line (the command name first). Returns nothing, with
// the reason in `error`, for a usage error.
std::optional<ScheduleOptions> parse_schedule_options(std::span<const char* const> args,
                                                      std::string& error);

// One run of tessivo-schedule: reads the trace, simulates the policy and
// writes the schedule. Returns the exit status: 0 once the schedule is
// written, 1 when the trace cannot be read or is refused or the output
// cannot be written, 2 for a usage error. Messages go to standard error.
int schedule_command(std::span<const char* const> args);

}  // namespace tessivo
