#include "check_result.h"

#include <cstring>
#include <span>
#include <stdexcept>

#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/html_page.h"
#include "io/file_identity.h"
#include "io/output_file.h"
#include "io/report.h"
#include "text_output/jobs_csv.h"
#include "text_output/json_report.h"

namespace tessivo::python {

CheckResult::CheckResult(Audit audit, double tau, std::shared_ptr<const TaskFile> tasks,
                         std::string trace_path, std::optional<std::string> schedule_path,
                         std::string schedule_name, std::vector<ProcessorRange> ranges,
                         std::vector<std::size_t> range_offsets)
    : audit_(std::move(audit)),
      metrics_(compute_metrics(audit_.scheduled, audit_.m.value_or(0), tau)),
      tasks_(std::move(tasks)),
      trace_path_(std::move(trace_path)),
      schedule_path_(std::move(schedule_path)),
      schedule_name_(std::move(schedule_name)),
      ranges_(std::move(ranges)),
      range_offsets_(std::move(range_offsets)) {}

std::string CheckResult::json() const { return json_report(audit_, metrics_); }

ChartBuilder CheckResult::chart() const {
  ChartBuilder chart(ChartWindow{});
  // A schedule path that could not be opened leaves the audit without m,
  // as tessivo-report's chart is then never started.
  if (!audit_.m) return chart;
  chart.start(*tasks_);
  for (std::size_t k = 0; k < audit_.scheduled.size(); ++k) {
    const std::span<const ProcessorRange> processors(ranges_.data() + range_offsets_[k],
                                                     range_offsets_[k + 1] - range_offsets_[k]);
    chart.add(static_cast<std::uint32_t>(k), audit_.scheduled[k], processors);
  }
  return chart;
}

std::string CheckResult::html() const { return html_page(audit_, metrics_, chart(), title()); }

std::string CheckResult::svg() const { return chart_svg(audit_, chart(), title()); }

std::string CheckResult::csv() const {
  Report out;
  JobsCsv jobs(out, trace_path_);
  for (std::size_t k = 0; k < audit_.scheduled.size(); ++k) {
    const std::span<const ProcessorRange> processors(ranges_.data() + range_offsets_[k],
                                                     range_offsets_[k + 1] - range_offsets_[k]);
    jobs.row(audit_.scheduled[k], processors);
  }
  out.flush();
  return out.text();
}

void CheckResult::write(const std::string& path, const std::string& text) const {
  const std::optional<FileIdentity> target = identify(path);
  const std::pair<const char*, const std::string*> inputs[] = {
      {"the trace", &trace_path_}, {"the schedule", schedule_path_ ? &*schedule_path_ : nullptr}};
  for (const auto& [what, input] : inputs) {
    if (input != nullptr && target && target == identify(*input)) {
      throw std::invalid_argument(path + " would overwrite " + what + " " + *input);
    }
  }
  OutputFile file;
  std::string error;
  if (!file.open(path, error)) throw std::runtime_error(error);
  try {
    file.report() << text;
    file.finish();
    file.commit();
  } catch (const WriteError& failure) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure.error_number));
  }
}

}  // namespace tessivo::python
