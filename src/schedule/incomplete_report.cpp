/*
 * Builds both id lists by walking the task table up to the largest id named; needs_line puts a
 * task in one list at most.
 */
#include "schedule/incomplete_report.h"

#include "schedule/check_order.h"

namespace tessivo {

void report_incomplete(std::int64_t lines_passed, std::int32_t last_scheduled,
                       const TaskFile& tasks, std::span<const std::uint8_t> named, Report& out) {
  const TaskTable& table = tasks.table;
  out << kIncompleteMessage << "\n" << lines_passed << " tasks were OK\n";
  if (tasks.counts.has_zero_time_tasks()) {
    out << "tasks with 0 processing times to be skipped: ";
    table.for_each_id(last_scheduled, [&](IdEntry entry) {
      // With last_scheduled 5 and zero-time tasks 0, 2 and 7, only 2 is listed: 0 is skipped here.
      if (entry.id >= 1 && !needs_line(table[entry.index])) out << entry.id << ", ";
    });
    out << "\n";
  }
  out << "good tasks not mentioned up to task " << lines_passed << " :";
  table.for_each_id(last_scheduled, [&](IdEntry entry) {
    if (!named[entry.index] && needs_line(table[entry.index])) out << entry.id << ", ";
  });
}

}  // namespace tessivo
