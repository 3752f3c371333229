#include "schedule/schedule_check.h"

#include <cstdint>
#include <vector>

#include "memory/large_tables.h"
#include "schedule/incomplete_report.h"
#include "schedule/schedule_line.h"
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

}  // namespace

template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    Progress* progress) {
  const std::int32_t n = tasks.n;
  const std::int32_t m = tasks.m;
  const TaskTable& table = tasks.table;
  Occupancy occupancy;
  LargeVector<std::uint8_t> named(static_cast<std::size_t>(table.size()), 0);  // by record index
  ScheduleLine line;  // reused, so that lines cost no allocation
  std::int32_t last_scheduled = -1;  // the largest id named so far

  for (std::int32_t passed = 0; passed < n; ++passed) {
    if (progress != nullptr) progress->lines_read(passed);
    const std::string_view text = schedule_file.next_or_empty();
    if (text.empty()) {
      // Fewer lines than n can still name every task that needs one.
      if (every_task_named(tasks, named)) return true;
      report_incomplete(passed, last_scheduled, tasks, named, out);
      return false;
    }
    const FieldCheck check = parse_schedule_line(text, line);
    if (check.problem != FieldProblem::kNone) {
      Violation field;
      field.kind = Violation::Kind::kField;
      field.line = schedule_file.line_number();
      field.field = check;
      write_violation(out, field);
      return false;
    }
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
    const std::vector<std::int32_t>& processors = line.processors;
    auto echo_first = [&](std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) out << processors[k] << ' ';
    };
    const std::size_t count = processors.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t processor = processors[k];
      // One unsigned comparison tells whether 0 <= processor <= m; which test
      // failed is sorted out only then. (With m below 0 every number fails.)
      if (m < 0 || static_cast<std::uint32_t>(processor) > static_cast<std::uint32_t>(m)) {
        echo_first(k);
        Violation violation = line_violation(processor > m ? Violation::Kind::kProcessorAboveM
                                                           : Violation::Kind::kProcessorBelowZero,
                                             line, tasks, index);
        violation.processor = processor;
        violation.m = m;
        write_violation(out, violation);
        return false;
      }
      // A task of processing time 0 occupies no processor.
      if (task.duration != 0) {
        const Conflict conflict = occupancy.insert(id, processor, start, finish);
        if (conflict != kNoConflict) {
          echo_first(k + 1);
          Violation violation = line_violation(Violation::Kind::kOverlap, line, tasks, index);
          violation.processor = processor;
          violation.conflict = conflict;
          write_violation(out, violation);
          return false;
        }
      }
    }
    if (line.canonical && !processors.empty()) {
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

template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&, Progress*);
template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&, Progress*);

}  // namespace tessivo
