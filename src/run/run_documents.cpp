/*
 * Builds the output documents of a run in two phases. While the run goes, trace_read and passed
 * feed the chart builders and the writer of the jobs table; once it ended, finish makes the
 * remaining text of each document from the result and those charts and streams it into the
 * document's Report. Documents are to be added before trace_read, because the builders and the row
 * writer that add creates get the trace's tasks there. A WriteError leaves as an OutputWriteError
 * that carries the document's name.
 */
#include "run/run_documents.h"

#include "pages/chart_svg.h"
#include "pages/comparison_page.h"
#include "pages/html_page.h"
#include "io/file_messages.h"
#include "io/output_set.h"
#include "text_output/json_report.h"
#include "text_output/summary.h"

namespace tessivo {

RunDocuments::RunDocuments(std::size_t schedules, std::string trace_path, DocumentOptions options)
    : schedules_(schedules), trace_path_(std::move(trace_path)), options_(options) {}

RunDocuments::~RunDocuments() = default;

void RunDocuments::add(DocumentKind kind, Report& out, std::string name) {
  documents_.push_back({kind, &out, std::move(name)});
  const std::size_t count = schedules_;
  // HTML and SVG documents share one set of builders, one per schedule. The empty test keeps a
  // second such document from replacing builders made for the first.
  if ((kind == DocumentKind::kHtml || kind == DocumentKind::kSvg) && charts_.empty()) {
    // The comparison page draws at most kMaxShapes rectangles a chart, then
    // a heat map: no chart of a comparison keeps more.
    charts_.assign(count, count == 1 ? ChartBuilder(options_.window)
                                     : ChartBuilder(options_.window, ChartBuilder::kMaxShapes));
  }
  if (kind == DocumentKind::kJobsCsv && count == 1) {
    // Kept before the writer is made, since both the handler below and the one in passed() name
    // the document by it.
    csv_name_ = documents_.back().name;
    try {
      csv_ = std::make_unique<JobsCsv>(out, trace_path_);
    } catch (const WriteError& failure) {
      throw OutputWriteError{csv_name_, failure.error_number};
    }
  }
}

void RunDocuments::trace_read(const TaskFile& tasks) {
  if (csv_) csv_->start(tasks);
  for (ChartBuilder& chart : charts_) chart.start(tasks);
}

void RunDocuments::passed(std::size_t schedule, std::size_t index, const ScheduledTask& task,
                          std::span<const ProcessorRange> processors) {
  if (csv_) {
    try {
      csv_->row(task, processors);
    } catch (const WriteError& failure) {
      throw OutputWriteError{csv_name_, failure.error_number};
    }
  }
  // The schedule number picks the builder, so the lines of different schedules never mix in one
  // chart.
  if (!charts_.empty()) charts_[schedule].add(static_cast<std::uint32_t>(index), task, processors);
}

std::string RunDocuments::title(const RunResult& result) const {
  const std::string trace = display_name(result.trace);
  // Only a run of one schedule names it: a trace shown as "x.swf" and a schedule called "fifo"
  // give "x.swf and fifo", while two schedules give "x.swf".
  if (result.schedules.size() != 1) return trace;
  return trace + " and " + result.names.front();
}

std::string RunDocuments::text_of(DocumentKind kind, const RunResult& result) const {
  const std::span<const ComparedSchedule> schedules = result.schedules;
  const bool one = schedules.size() == 1;
  switch (kind) {
    case DocumentKind::kJson:
      if (one) return json_report(schedules.front().audit, schedules.front().metrics);
      return comparison_json(result.trace, result.m, result.n, schedules, result.common);
    case DocumentKind::kJobsCsv:
      return {};  // written row by row
    case DocumentKind::kHtml:
      if (one) return html_page(schedules.front().audit, schedules.front().metrics, charts_.front(), title(result));
      return comparison_page(schedules, charts_, comparison_table(schedules, result.common), title(result));
    case DocumentKind::kSvg:
      return chart_svg(schedules.front().audit, charts_.front(), title(result));
    case DocumentKind::kSummary:
      if (one) return readable_summary(schedules.front().audit, schedules.front().metrics);
      return comparison_summary(schedules, comparison_table(schedules, result.common));
    case DocumentKind::kTable:
      // Takes the comparison table even for one schedule, which then has no separate form.
      return write_table(comparison_table(schedules, result.common), options_.table);
  }
  // Reached only by a kind that none of the cases names.
  return {};
}

void RunDocuments::finish(const RunResult& result) {
  // The first failure ends the loop, so the documents added after the failing one are not written.
  for (const Document& document : documents_) {
    try {
      *document.out << text_of(document.kind, result);
    } catch (const WriteError& failure) {
      throw OutputWriteError{document.name, failure.error_number};
    }
  }
}

}  // namespace tessivo
