/*
 * Implements two schedule sources behind factory functions: one reads a file, the other checks
 * rows held in memory. A file source must be opened before its check, because open creates the
 * reader that check uses and then releases, so one open serves one check. A failed open comes back
 * as text, while a read error caught during the check, or a trace that rows cannot be checked
 * against, becomes an audit with an error verdict.
 */
#include "run/schedule_source.h"

#include "formats/input_formats.h"
#include "io/file_messages.h"
#include "io/line_reader.h"
#include "run/check_memory.h"

namespace tessivo {

namespace {

// Rows are a schedule in tessivo's format, checked in whole seconds against
// an SWF trace: a Batsim workload's schedule is Batsim's jobs.csv.
std::optional<Audit> refused_workload(const TaskFile& tasks) {
  // No audit means no objection: the caller then goes on to check the rows.
  if (!tasks.exact) return std::nullopt;
  Audit audit;
  audit.verdict = Verdict::kError;
  audit.message = "the task file is a Batsim workload, against which a schedule is a jobs.csv: "
                  "a schedule in tessivo's format needs an SWF trace";
  return audit;
}

// A schedule file of any kind, plain or compressed.
class ScheduleFile final : public ScheduleSource {
 public:
  // The default name is read from path_, not from the parameter, which has been moved from by
  // then. This relies on path_ being declared before name_.
  ScheduleFile(std::string path, std::optional<std::string> name)
      : path_(std::move(path)), name_(name ? std::move(*name) : display_name(path_)) {}

  const std::string& name() const override { return name_; }
  const std::string* path() const override { return &path_; }

  std::optional<std::string> open() override {
    reader_ = std::make_unique<LineReader>();
    if (reader_->open(path_)) return std::nullopt;
    // Without a reader, watch() does nothing after a failed open.
    reader_.reset();
    return read_error_text(ReadError{path_});
  }

  void watch(Progress& progress) override {
    if (reader_) progress.watch(*reader_);
  }

  std::uint64_t memory_estimate(std::int32_t m) const override {
    // Works from the path and not from the reader, so it does not depend on open().
    return estimated_check_memory(path_, m);
  }

  Audit check(const TaskFile& tasks, const AuditOptions& options) override {
    Audit audit;
    try {
      audit = check_schedule_file(tasks, *reader_, options);
    } catch (const ReadError& error) {  // the first line, looked at
      audit.verdict = Verdict::kError;
      audit.message = read_error_text(error);
    }
    reader_.reset();  // its buffers back before the next check
    return audit;
  }

 private:
  std::string path_;
  std::string name_;
  std::unique_ptr<LineReader> reader_;
};

// Rows given as values.
class ScheduleRowsSource final : public ScheduleSource {
 public:
  ScheduleRowsSource(const ScheduleRows& rows, std::string name) : rows_(rows), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }

  std::uint64_t memory_estimate(std::int32_t m) const override {
    return estimated_rows_memory(rows_.all_processors().size(), m);
  }

  Audit check(const TaskFile& tasks, const AuditOptions& options) override {
    // Asked before the rows are looked at, so a refused trace gives this one error whatever the
    // rows hold.
    if (std::optional<Audit> refused = refused_workload(tasks)) return std::move(*refused);
    return audit_rows(tasks, rows_, options);
  }

 private:
  // A reference: the rows are neither copied nor owned here.
  const ScheduleRows& rows_;
  std::string name_;
};

}  // namespace

std::unique_ptr<ScheduleSource> schedule_file_source(std::string path,
                                                     std::optional<std::string> name) {
  return std::make_unique<ScheduleFile>(std::move(path), std::move(name));
}

std::unique_ptr<ScheduleSource> schedule_rows_source(const ScheduleRows& rows, std::string name) {
  return std::make_unique<ScheduleRowsSource>(rows, std::move(name));
}

}  // namespace tessivo
