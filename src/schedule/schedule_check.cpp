#include "schedule/schedule_check.h"

#include <vector>

#include "occupancy/list_occupancy.h"
#include "occupancy/occupancy.h"
#include "schedule/incomplete_report.h"
#include "schedule/schedule_line.h"

namespace tessivo {

namespace {

#if TESSIVO_LIST_WALK
using ProcessorOccupancy = ListOccupancy;
#else
using ProcessorOccupancy = Occupancy;
#endif

void report_field_problem(Report& out, std::int64_t line_number, FieldCheck check) {
  out << "line " << line_number << " of the schedule file: field " << check.field;
  switch (check.problem) {
    case FieldProblem::kMissing: out << " is missing\n"; break;
    case FieldProblem::kNotNumber: out << " is not a number\n"; break;
    case FieldProblem::kOutOfRange: out << " is out of range\n"; break;
    case FieldProblem::kNone: break;
  }
}

// Whether every task that needs a schedule line has had one: each id from 0
// to `n` with a record whose processing time is not 0. Ids above `n` can
// never be scheduled, and a task of processing time 0 needs no processor.
bool every_task_named(const TaskTable& table, std::int32_t n) {
  bool all = true;
  table.for_each_id(n, [&](IdEntry entry) {
    if (table[entry.index].p != 0 && !table.done(entry.index)) all = false;
  });
  return all;
}

}  // namespace

bool check_schedule(LineReader& infile_s, TaskFile& tasks, Report& out) {
  const std::int32_t n = tasks.n;
  const std::int32_t m = tasks.m;
  TaskTable& table = tasks.table;
  ProcessorOccupancy proc_occ;
  ScheduleLine line;  // reused, so that lines cost no allocation
  std::int32_t last_scheduled = -1;

  for (std::int32_t i = 0; i < n; ++i) {  // i: lines passed so far
    const std::string_view ohneline = infile_s.next_or_empty();
    if (ohneline.empty()) {
      // Fewer lines than n can still name every task that needs one.
      if (every_task_named(table, n)) return true;
      report_incomplete(i, last_scheduled, tasks.found_zero_pj, table, out);
      return false;
    }
    const FieldCheck check = parse_schedule_line(ohneline, line);
    if (check.problem != FieldProblem::kNone) {
      report_field_problem(out, infile_s.line_number(), check);
      return false;
    }
    const std::int32_t j = line.j;
    const std::int32_t start = line.start;
    const std::int32_t finish = line.finish;

    if (j > last_scheduled) last_scheduled = j;
    if (j > n) {
      out << "task " << j << " has identifier greater than the number of records/jobs, exiting\n";
      return false;
    }
    const std::int32_t index = table.id2i(j);
    if (index == TaskTable::kNoRecord) {
      out << "task " << j << " has no record in the task file, exiting\n";
      return false;
    }
    if (table.done(index)) {
      out << "task " << j << " is scheduled more than once, exiting\n";
      return false;
    }
    table.mark_done(index);
    const TaskRecord& task = table[index];
    if (task.r > start) {
      out << "task " << j << " started @ " << start << "which is before its ready time " << task.r
          << "\n";
      return false;
    }
    if (std::int64_t{start} + task.p != finish) {
      out << "task " << j << " processed for " << std::int64_t{finish} - start
          << " which is different than required processing time " << task.p << "\n";
      return false;
    }

    if (line.head_canonical) {  // the numbers as the line wrote them
      out << "id " << line.head_text[0] << "  start " << line.head_text[1] << "  finish "
          << line.head_text[2] << "  processors: ";
    } else {
      out << "id " << j << "  start " << start << "  finish " << finish << "  processors: ";
    }
    // Every processor is tested before any is echoed; the output is the same
    // as testing and echoing them in turn, since a failure echoes the
    // processors before it and then its message.
    const std::vector<std::int32_t>& processors = line.processors;
    auto echo_first = [&](std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) out << processors[k] << ' ';
    };
    const std::size_t count = processors.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t proc_num = processors[k];
      // One unsigned comparison tells whether 0 <= proc_num <= m; which test
      // failed is sorted out only then. (With m below 0 every number fails.)
      if (m < 0 || static_cast<std::uint32_t>(proc_num) > static_cast<std::uint32_t>(m)) {
        echo_first(k);
        if (proc_num > m) {
          out << "\n task " << j << " executed on processor " << proc_num
              << " which is bigger than MaxProcs " << m << " \n";
        } else {
          out << "\n task " << j << " executed on processor " << proc_num
              << " which is less than 0 \n";
        }
        return false;
      }
      // A task of processing time 0 occupies no processor.
      if (task.p != 0) {
        const Conflict othertask = proc_occ.proc_ins_tpi(j, proc_num, start, finish);
        if (othertask != kNoConflict) {
          echo_first(k + 1);
          out << "\n task " << j << " overlaps on processor " << proc_num << " with task "
              << othertask << " in interval [" << start << "," << finish << "] \n";
          return false;
        }
      }
    }
    if (line.canonical && !processors.empty()) {
      out << line.processors_text << ' ';  // the numbers as the line wrote them
    } else {
      echo_first(count);
    }
    const auto cnt_proc = static_cast<std::int64_t>(count);
    out << "\n";
    if (task.size != cnt_proc) {
      out << "task " << j << " got " << cnt_proc << " processors while required " << task.size
          << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace tessivo
