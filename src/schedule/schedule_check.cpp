#include "schedule/schedule_check.h"

#include <cstdint>
#include <span>
#include <type_traits>

#include "schedule/incomplete_report.h"
#include "schedule/line_checker.h"
#include "schedule/schedule_line.h"
#include "schedule/violation.h"

namespace tessivo {

namespace {

// tessivo's report of the checks: the echo of every line as it is tested,
// and the messages. The head of a line (id, start, finish) is echoed once
// its checks passed, before its processors are tested, so that whatever
// stops the run there (memory running out) leaves the report as far as it
// got; a violation's message follows the processors echoed by then: those
// before the failing one for a processor that does not exist, the failing
// one too for an overlap, all of them and the line end for the processor
// count.
class EchoingSink {
 public:
  EchoingSink(const TaskFile& tasks, Report& out) : tasks_(tasks), out_(out) {}

  [[gnu::always_inline]] void head_passed(const ScheduleLine& line) {
    if (line.head_text_exact) {  // the numbers as the line wrote them
      out_ << "id " << line.head_text[0] << "  start " << line.head_text[1] << "  finish "
           << line.head_text[2] << "  processors: ";
    } else {
      out_ << "id " << line.id << "  start " << line.start << "  finish " << line.finish
           << "  processors: ";
    }
  }

  [[gnu::always_inline]] void passed(const ScheduleLine& line, const TaskRecord&) {
    echo_processors(line);
  }

  void violated(const Violation& violation, const ScheduleLine& line) {
    switch (violation.kind) {
      case Violation::Kind::kProcessorAboveM:
      case Violation::Kind::kProcessorBelowZero:
        echo_first_processors(line, violation.position);
        break;
      case Violation::Kind::kOverlap:
        echo_first_processors(line, violation.position + 1);
        break;
      case Violation::Kind::kProcessorCount:
        echo_processors(line);
        break;
      default:
        break;
    }
    write_violation(out_, violation);
  }

  void ended_early(std::int64_t read, std::int32_t last_scheduled,
                   std::span<const std::uint8_t> named) {
    report_incomplete(read, last_scheduled, tasks_, named, out_);
  }

 private:
  // The first `count` processors of the line, each followed by a space.
  void echo_first_processors(const ScheduleLine& line, std::int64_t count) {
    for_each_processor(line.processor_ranges, [&](std::int32_t processor, std::int64_t k) {
      if (k == count) return false;
      out_ << processor << ' ';
      return true;
    });
  }

  // Every processor of the line, and the line end.
  [[gnu::always_inline]] void echo_processors(const ScheduleLine& line) {
    if (line.processors_text_exact && line.processor_count > 0) {
      out_ << line.processors_text << ' ';  // the numbers as the line wrote them
    } else {
      echo_first_processors(line, line.processor_count);
    }
    out_ << "\n";
  }

  const TaskFile& tasks_;
  Report& out_;
};

}  // namespace

template <class Occupancy>
bool check_schedule(LineReader& schedule_file, const TaskFile& tasks, Report& out,
                    const CheckOptions& options) {
  ScheduleLines lines(schedule_file, tasks.n, options.threading);
  EchoingSink sink(tasks, out);
  // Only the tree takes its memory from the page supply.
  PageSupply* pages = std::is_same_v<Occupancy, TreeOccupancy> ? lines.pages() : nullptr;
  LineChecker<Occupancy, EchoingSink> checker(tasks, sink, pages);
  const LinesEnd end = checker.check_lines(lines, false, options.progress);
  return end == LinesEnd::kAllRead || end == LinesEnd::kEarlyEnd;
}

template bool check_schedule<TreeOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);
template bool check_schedule<ListOccupancy>(LineReader&, const TaskFile&, Report&,
                                            const CheckOptions&);

}  // namespace tessivo
