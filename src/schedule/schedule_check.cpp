#include "schedule/schedule_check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "memory/large_tables.h"
#include "schedule/incomplete_report.h"
#include "schedule/schedule_line.h"
#include "schedule/schedule_lines.h"
#include "schedule/violation.h"

namespace tessivo {

namespace {

// Whether every task that needs a schedule line has had one: each id from 0
// to `n` with a record whose processing time is not 0. Ids above `n` can
// never be scheduled, and a task of processing time 0 needs no processor.
bool every_task_named(const TaskFile& tasks, const LargeVector<std::uint8_t>& named) {
  bool all = true;
  tasks.table.for_each_id(tasks.n, [&](IdEntry entry) {
    if (tasks.table[entry.index].duration != 0 && !named[entry.index]) all = false;
  });
  return all;
}

// Enters task `id` on processors first to last in turn, up to the first
// conflict, through the occupancy's own walk of a run where it has one.
// Returns how many were entered; `conflict` is the owner met at the next.
template <class Occupancy>
std::int64_t insert_run(Occupancy& occupancy, std::int32_t id, std::int32_t first,
                        std::int32_t last, std::int32_t start, std::int32_t finish,
                        Conflict& conflict) {
  if constexpr (requires { occupancy.insert_run(id, first, last, start, finish, conflict); }) {
    return occupancy.insert_run(id, first, last, start, finish, conflict);
  } else {
    for (std::int64_t processor = first; processor <= last; ++processor) {
      conflict = occupancy.insert(id, static_cast<std::int32_t>(processor), start, finish);
      if (conflict != kNoConflict) return processor - first;
    }
    return std::int64_t{last} - first + 1;
  }
}

// The checks of every line from `lines`, until n passed, the first failure or
// an early end.
template <class Occupancy>
bool check_lines(ScheduleLines& lines, const TaskFile& tasks, Report& out, Progress* progress,
                 Occupancy& occupancy) {
  const std::int32_t n = tasks.n;
  const std::int32_t m = tasks.m;
  const TaskTable& table = tasks.table;
  LargeVector<std::uint8_t> named(static_cast<std::size_t>(table.size()), 0);  // by record index
  std::int32_t last_scheduled = -1;  // the largest id named so far
  LineRef ref;

  for (std::int32_t passed = 0; passed < n; ++passed) {
    if (progress != nullptr) progress->lines_read(passed);
    if (!lines.next(ref)) {
      // Fewer lines than n can still name every task that needs one.
      if (every_task_named(tasks, named)) return true;
      report_incomplete(passed, last_scheduled, tasks, named, out);
      return false;
    }
    if (ref.check.problem != FieldProblem::kNone) {
      Violation field;
      field.kind = Violation::Kind::kField;
      field.line = ref.number;
      field.field = ref.check;
      write_violation(out, field);
      return false;
    }
    const ScheduleLine& line = *ref.fields;
    if (line.id > last_scheduled) last_scheduled = line.id;
    std::int32_t index = TaskTable::kNoRecord;
    const Violation::Kind head = check_line_head(line, tasks, named.data(), index);
    if (head != Violation::Kind::kNone) {
      write_violation(out, line_violation(head, line, tasks, index));
      return false;
    }
    named[index] = 1;
    const TaskRecord& task = table[index];
    const std::int32_t id = line.id;
    const std::int32_t start = line.start;
    const std::int32_t finish = line.finish;

    if (line.head_canonical) {  // the numbers as the line wrote them
      out << "id " << line.head_text[0] << "  start " << line.head_text[1] << "  finish "
          << line.head_text[2] << "  processors: ";
    } else {
      out << "id " << id << "  start " << start << "  finish " << finish << "  processors: ";
    }
    // Every processor is tested before any is echoed; the output is the same
    // as testing and echoing them in turn, since a failure echoes the
    // processors before it and then its message.
    const std::vector<ProcessorRun>& runs = line.processor_runs;
    auto echo_first = [&](std::int64_t count) {
      for_each_processor(runs, [&](std::int32_t processor, std::int64_t k) {
        if (k == count) return false;
        out << processor << ' ';
        return true;
      });
    };
    const std::int64_t count = line.processor_count;
    std::int64_t k = 0;  // processors tested so far
    for (const ProcessorRun& run : runs) {
      // The processors of the run that exist (0 to m) come first; the first
      // that does not, if any, fails once they were tested. (With m below 0
      // none exists.)
      const bool starts_inside = m >= 0 && run.first >= 0 && run.first <= m;
      const std::int32_t inside_last = starts_inside ? std::min(run.last, m) : run.first;
      // A task of processing time 0 occupies no processor.
      if (starts_inside && task.duration != 0) {
        Conflict conflict = kNoConflict;
        const std::int64_t entered =
            insert_run(occupancy, id, run.first, inside_last, start, finish, conflict);
        if (conflict != kNoConflict) {
          echo_first(k + entered + 1);
          Violation violation = line_violation(Violation::Kind::kOverlap, line, tasks, index);
          violation.processor = static_cast<std::int32_t>(run.first + entered);
          violation.conflict = conflict;
          write_violation(out, violation);
          return false;
        }
      }
      if (!starts_inside || inside_last != run.last) {
        const std::int32_t processor = starts_inside ? inside_last + 1 : run.first;
        echo_first(k + (std::int64_t{processor} - run.first));
        Violation violation = line_violation(processor > m ? Violation::Kind::kProcessorAboveM
                                                           : Violation::Kind::kProcessorBelowZero,
                                             line, tasks, index);
        violation.processor = processor;
        violation.m = m;
        write_violation(out, violation);
        return false;
      }
      k += std::int64_t{run.last} - run.first + 1;
    }
    if (line.canonical && count > 0) {
      out << line.processors_text << ' ';  // the numbers as the line wrote them
    } else {
      echo_first(count);
    }
    out << "\n";
    if (task.width != static_cast<std::int64_t>(count)) {
      Violation violation = line_violation(Violation::Kind::kProcessorCount, line, tasks, index);
      violation.count = static_cast<std::int64_t>(count);
      write_violation(out, violation);
      return false;
    }
  }
  return true;
}

}  // namespace

template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    const CheckOptions& options) {
  ScheduleLines lines(schedule_file, tasks.n, options.threading);
  Occupancy occupancy(lines.pages());
  return check_lines(lines, tasks, out, options.progress, occupancy);
}

template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);
template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);

}  // namespace tessivo
