#include "run/schedule_source.h"

#include "batsim/jobs_check.h"
#include "batsim/jobs_file.h"
#include "io/file_messages.h"
#include "io/line_reader.h"
#include "run/check_memory.h"

namespace tessivo {

namespace {

// A schedule in tessivo's format is checked in whole seconds, against an
// SWF trace: a Batsim workload's schedule is Batsim's jobs.csv.
std::optional<Audit> refused_workload(const TaskFile& tasks) {
  if (!tasks.exact) return std::nullopt;
  Audit audit;
  audit.verdict = Verdict::kError;
  audit.message = "the task file is a Batsim workload, against which a schedule is a jobs.csv: "
                  "a schedule in tessivo's format needs an SWF trace";
  return audit;
}

// A schedule file in tessivo's format: a line per task, id, start, finish
// and processors.
Audit audit_tessivo_schedule(const TaskFile& tasks, LineReader& file, const AuditOptions& options) {
  if (std::optional<Audit> refused = refused_workload(tasks)) return std::move(*refused);
  return audit_schedule(tasks, file, options);
}

// The kinds of schedule file other than tessivo's own, each recognised by
// its first line, whatever the file's name or compression, and checked
// from that line on.
struct FileKind {
  bool (*recognises)(std::string_view first_line);
  Audit (*check)(const TaskFile&, LineReader&, const AuditOptions&);
};
constexpr FileKind kFileKinds[] = {
    {is_jobs_csv_header, audit_jobs_file},  // Batsim's jobs.csv
};

// A schedule file of any kind, plain or compressed.
class ScheduleFile final : public ScheduleSource {
 public:
  ScheduleFile(std::string path, std::optional<std::string> name)
      : path_(std::move(path)), name_(name ? std::move(*name) : display_name(path_)) {}

  const std::string& name() const override { return name_; }
  const std::string* path() const override { return &path_; }

  std::optional<std::string> open() override {
    reader_ = std::make_unique<LineReader>();
    if (reader_->open(path_)) return std::nullopt;
    reader_.reset();
    return read_error_text(ReadError{path_});
  }

  void watch(Progress& progress) override {
    if (reader_) progress.watch(*reader_);
  }

  std::uint64_t memory_estimate(std::int32_t m) const override {
    return estimated_check_memory(path_, m);
  }

  Audit check(const TaskFile& tasks, const AuditOptions& options) override {
    Audit audit;
    try {
      audit = kind().check(tasks, *reader_, options);
    } catch (const ReadError& error) {  // the first line, looked at
      audit.verdict = Verdict::kError;
      audit.message = read_error_text(error);
    }
    reader_.reset();  // its buffers back before the next check
    return audit;
  }

 private:
  // The file's kind, from its first line: tessivo's format unless another
  // kind recognises it.
  FileKind kind() {
    std::string_view first;
    reader_->peek(first);
    for (const FileKind& kind : kFileKinds) {
      if (kind.recognises(first)) return kind;
    }
    return {nullptr, audit_tessivo_schedule};
  }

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
    if (std::optional<Audit> refused = refused_workload(tasks)) return std::move(*refused);
    return audit_rows(tasks, rows_, options);
  }

 private:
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
