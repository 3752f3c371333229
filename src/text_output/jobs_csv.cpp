/*
 * Writes one CSV row per task to a report, after a header that the constructor writes at once. The
 * workload name is worked out and quoted a single time, then repeated in each row. Requested times
 * are looked up by task id in the trace handed to start(); before that call, rows fall back to the
 * task's duration.
 */
#include "text_output/jobs_csv.h"

#include "audit/interval_set.h"
#include "audit/metrics.h"
#include "io/byte_source.h"
#include "io/fixed_point.h"
#include "io/text_format.h"
#include "text_output/csv_field.h"

namespace tessivo {

namespace {

// The table has no bounded slowdown, so its threshold does not matter.
constexpr double kNoBound = 1;

}  // namespace

std::string workload_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = without_compression_suffix(name);
  const std::size_t dot = name.rfind('.');
  // The compression suffix had to go first, or "a.swf.gz" would end as "a.swf". A dot in first
  // place is kept, since cutting there would leave an empty name.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

JobsCsv::JobsCsv(Report& out, std::string_view task_file_path)
    : out_(out), workload_(csv_field(workload_name(task_file_path), CsvQuoting::kSeparatorsAndSpace)) {
  out_ << kJobsCsvHeader;
}

std::int64_t JobsCsv::requested_time(const ScheduledTask& task) const {
  // Checked before the lookup because details() indexes a list that is empty when details were not
  // kept.
  if (tasks_ == nullptr || !tasks_->table.has_details()) return task.duration;
  const std::int32_t index = tasks_->table.find(task.id);
  if (index == TaskTable::kNoRecord) return task.duration;
  const std::int64_t requested = tasks_->table.details(index).requested_time;
  // Covers both the -1 of an absent field and a recorded 0.
  return requested > 0 ? exact_seconds(requested) : task.duration;
}

void JobsCsv::row(const ScheduledTask& task, std::span<const ProcessorRange> processors) {
  // A line that passed runs for exactly its processing time, so its
  // stretch is its slowdown.
  const ExactTime execution = task.finish - task.start;
  const TaskMeasures measures = task_measures(task, kNoBound);
  const ExactTime requested = requested_time(task);
  // The execution time needs no test of its own: the difference of two whole seconds is whole.
  if (is_whole_second(task.ready) && is_whole_second(task.start) && is_whole_second(task.finish) &&
      is_whole_second(requested)) {
    // Whole seconds, as every time of tessivo's own lines: written as integers, the fast way.
    const auto s = whole_seconds;
    out_ << task.id << ',' << workload_ << ",rigid," << s(task.ready) << ',' << task.width << ','
         << s(requested) << ",1,COMPLETED_SUCCESSFULLY," << s(task.start) << ',' << s(execution) << ','
         << s(task.finish) << ',' << s(measures.wait) << ',' << s(measures.turnaround) << ',';
  } else {
    // Times with their fraction, exactly.
    out_ << task.id << ',' << workload_ << ",rigid," << seconds_text(task.ready) << ',' << task.width << ','
         << seconds_text(requested) << ",1,COMPLETED_SUCCESSFULLY," << seconds_text(task.start) << ','
         << seconds_text(execution) << ',' << seconds_text(task.finish) << ',' << seconds_text(measures.wait) << ','
         << seconds_text(measures.turnaround) << ',';
  }
  // Without a slowdown the stretch field stays empty, but its commas are still written.
  if (measures.slowdown) out_ << shortest_decimal(*measures.slowdown);
  // The intervals are appended, so the previous row's text must go first.
  resources_.clear();
  append_interval_set(resources_, sorted_ranges(processors));
  // The last two columns are fixed: -1 for consumed_energy and an empty metadata.
  out_ << ',' << csv_field(resources_, CsvQuoting::kSeparatorsAndSpace) << ",-1,\n";
}

}  // namespace tessivo
