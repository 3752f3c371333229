#include "schedule/schedule_check.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "memory/large_tables.h"
#include "schedule/incomplete_report.h"
#include "memory/page_supply.h"
#include "schedule/schedule_batches.h"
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

// A schedule line, read and parsed.
struct LineRef {
  FieldCheck check;
  const ScheduleLine* fields = nullptr;
  std::int64_t number = 0;  // in the file, from 1
};

// The lines of the schedule file, read and parsed here, one at a time.
class ReadLines {
 public:
  explicit ReadLines(LineReader& file) : file_(file) {}

  // The next line; false at the end of the file or at an empty line.
  bool next(LineRef& ref) {
    const std::string_view text = file_.next_or_empty();
    if (text.empty()) return false;
    ref.check = parse_schedule_line(text, line_);
    ref.fields = &line_;
    ref.number = file_.line_number();
    return true;
  }

 private:
  LineReader& file_;
  ScheduleLine line_;  // reused, so that lines cost no allocation
};

// The lines of the schedule file, read and parsed ahead by another thread.
class PipelinedLines {
 public:
  explicit PipelinedLines(ScheduleBatchPipeline& pipeline) : pipeline_(pipeline) {}
  ~PipelinedLines() {
    if (batch_ != nullptr) pipeline_.give_back(batch_);
  }
  PipelinedLines(const PipelinedLines&) = delete;
  PipelinedLines& operator=(const PipelinedLines&) = delete;

  bool next(LineRef& ref) {
    while (batch_ == nullptr || at_ == batch_->count) {
      if (batch_ != nullptr) {
        // Past the batch's lines: what reading met after them, if anything.
        if (batch_->error) std::rethrow_exception(batch_->error);
        if (batch_->last) return false;
        pipeline_.give_back(batch_);
      }
      batch_ = pipeline_.next();
      at_ = 0;
    }
    const ScheduleBatch::Line& line = batch_->lines[at_];
    if (line.text.empty()) return false;
    ref.check = line.check;
    ref.fields = &line.fields;
    ref.number = batch_->first_number + static_cast<std::int64_t>(at_);
    ++at_;
    return true;
  }

 private:
  ScheduleBatchPipeline& pipeline_;
  ScheduleBatch* batch_ = nullptr;
  std::size_t at_ = 0;
};

// The checks of every line from `lines`, until n passed, the first failure or
// an early end.
template <class Occupancy, class Lines>
bool check_lines(Lines& lines, const TaskFile& tasks, Report& out, Progress* progress,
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

}  // namespace

template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    const CheckOptions& options) {
  // Threads for a large regular file only: lines that will never be read
  // are no reason for them, and a pipe could keep the reading thread waiting
  // after the check has ended.
  const std::optional<std::uint64_t> size = schedule_file.size_on_disk();
  const bool threaded =
      options.threads && tasks.n > 0 && size && *size >= options.thread_threshold;
  if (!threaded) {
    Occupancy occupancy;
    ReadLines lines(schedule_file);
    return check_lines(lines, tasks, out, options.progress, occupancy);
  }
  // Another thread reads and parses the lines, and another touches the
  // occupancy's memory before it is needed, so that this one only checks.
  PageSupply pages;
  Occupancy occupancy(&pages);
  ScheduleBatchPipeline pipeline(schedule_file.take_source(), options.thread_block);
  PipelinedLines lines(pipeline);
  return check_lines(lines, tasks, out, options.progress, occupancy);
}

template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);
template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);

}  // namespace tessivo
