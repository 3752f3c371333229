#include "trace.h"

#include "io/file_messages.h"
#include "io/line_reader.h"

namespace tessivo::python {

Trace::Trace(std::string path) : path_(std::move(path)) {
  LineReader reader;
  if (!reader.open(path_)) throw TraceError(read_error_text(ReadError{path_}));
  std::string error;
  std::optional<TaskFile> tasks = read_audited_task_file(reader, path_, error);
  if (!tasks) throw TraceError(error);
  tasks_ = std::make_shared<const TaskFile>(std::move(*tasks));
}

template <class RunAudit>
CheckResult Trace::collect(RunAudit run_audit, bool all, double tau,
                           std::optional<std::string> schedule_path, const std::string& name) const {
  std::vector<ProcessorRange> ranges;
  std::vector<std::size_t> offsets{0};
  AuditOptions options;
  options.all = all;
  options.threading = thread_options_from_environment();
  options.on_passed = [&](std::size_t, const ScheduledTask&, const std::vector<ProcessorRange>& processors) {
    ranges.insert(ranges.end(), processors.begin(), processors.end());
    offsets.push_back(ranges.size());
  };
  Audit audit = run_audit(options);
  return CheckResult(std::move(audit), tau, tasks_, path_, std::move(schedule_path), name,
                     std::move(ranges), std::move(offsets));
}

CheckResult Trace::check_file(const std::string& schedule_path, bool all, double tau,
                              const std::string& name) const {
  return collect(
      [&](const AuditOptions& options) {
        LineReader schedule;
        if (!schedule.open(schedule_path)) {
          // As tessivo-report, which opens both files before reading either:
          // the audit then knows neither m nor n.
          Audit audit;
          audit.verdict = Verdict::kError;
          audit.message = read_error_text(ReadError{schedule_path});
          return audit;
        }
        return audit_schedule(*tasks_, schedule, options);
      },
      all, tau, schedule_path, name);
}

CheckResult Trace::check_rows(const ScheduleRows& rows, bool all, double tau, const std::string& name) const {
  return collect([&](const AuditOptions& options) { return audit_rows(*tasks_, rows, options); }, all, tau,
                 std::nullopt, name);
}

}  // namespace tessivo::python
