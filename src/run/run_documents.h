#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "io/report.h"
#include "run/document_kind.h"
#include "run/run.h"
#include "text_output/table_forms.h"
#include "text_output/jobs_csv.h"

namespace tessivo {

// What the documents of a run share.
struct DocumentOptions {
  ChartWindow window;                  // what the charts show
  TableForm table = TableForm::kText;  // the form of kTable
};

// The documents of one run, each written into its own Report: fed as the
// run goes (the charts gather the rectangles of the lines that pass, the
// jobs table writes a row per line), and completed once the run ended. The
// one place where a run's outputs are made.
class RunDocuments final : public RunObserver {
 public:
  // For a run of `schedules` schedules on the trace at `trace_path`.
  RunDocuments(std::size_t schedules, std::string trace_path, DocumentOptions options);
  ~RunDocuments() override;

  // Adds a document of `kind` written into `out`; `name` is how a failure to
  // write it is told (OutputWriteError).
  void add(DocumentKind kind, Report& out, std::string name);

  void trace_read(const TaskFile& tasks) override;
  bool wants_lines() const override { return csv_ != nullptr || !charts_.empty(); }
  void passed(std::size_t schedule, std::size_t index, const ScheduledTask& task,
              std::span<const ProcessorRange> processors) override;

  // Writes what is left of every document, in the order they were added.
  // Throws OutputWriteError.
  void finish(const RunResult& result);

 private:
  struct Document {
    DocumentKind kind;
    Report* out;
    std::string name;
  };

  std::string text_of(DocumentKind kind, const RunResult& result) const;
  std::string title(const RunResult& result) const;

  std::size_t schedules_;
  std::string trace_path_;
  DocumentOptions options_;
  std::vector<Document> documents_;
  std::vector<ChartBuilder> charts_;  // one per schedule, when a document draws them
  std::unique_ptr<JobsCsv> csv_;
  std::string csv_name_;  // how a failure to write the jobs table names it
};

}  // namespace tessivo
