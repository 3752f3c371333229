/*
 * Takes a report run from its arguments to an exit status. The options are parsed, the input and
 * output names are registered and the outputs opened, and only then is the run built and executed,
 * with the documents attached as its observer. Once the documents are finished the outputs are
 * committed, and the summary or table is printed last, if standard output is still free. Failures
 * thrown during the work become a message and a status in one place.
 */
#include "cli/report_command.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "cli/command_line.h"
#include "cli/report_options.h"
#include "compare/schedule_labels.h"
#include "io/output_set.h"
#include "io/report.h"
#include "run/run.h"
#include "run/run_documents.h"

namespace tessivo {

namespace {

constexpr const char* kProgram = "tessivo-report";

// The output files asked for, in the order they are checked and written.
struct RequestedOutput {
  const char* option;
  // Refers to a member of the options, which must outlive this entry and its copies.
  const std::optional<std::string>& path;
  DocumentKind kind;
};

std::vector<RequestedOutput> requested_outputs(const ReportOptions& options) {
  std::vector<RequestedOutput> requested;
  const RequestedOutput all[] = {{"--json", options.json, DocumentKind::kJson},
                                 {"--csv", options.csv, DocumentKind::kJobsCsv},
                                 {"--html", options.html, DocumentKind::kHtml},
                                 {"--svg", options.svg, DocumentKind::kSvg}};
  for (const RequestedOutput& output : all) {
    // Only outputs with a path are kept, so callers may dereference `path` unchecked.
    if (output.path) requested.push_back(output);
  }
  return requested;
}

// The run of the options' schedules against their trace.
Run make_run(const ReportOptions& options, Progress& progress) {
  RunSettings settings;
  settings.all = options.all;
  settings.tau = options.tau;
  settings.common_tasks = options.common_tasks;
  settings.formats = options.formats;
  settings.threading = thread_options_from_environment();
  settings.progress = &progress;
  Run run(TraceInput(options.task_file, options.task_count), settings);
  // Labels pair with the schedule files by position, so a list given in the options needs at least
  // one label per file.
  const std::vector<std::string> labels =
      options.labels.empty() ? schedule_labels(options.schedule_files) : options.labels;
  for (std::size_t k = 0; k < options.schedule_files.size(); ++k) {
    run.add_schedule(schedule_file_source(options.schedule_files[k]), labels[k]);
  }
  return run;
}

}  // namespace

int report_command(std::span<const char* const> args) {
  std::string error;
  const std::optional<ReportOptions> options = parse_report_options(args, error);
  if (!options) return usage_error(kProgram, error);
  // Answered before any output is opened, so asking for help creates no file.
  if (const std::optional<int> status =
          answer_help_or_version(options->help, options->version, kReportUsage, kProgram)) {
    return *status;
  }

  // The outputs are checked against the inputs and opened before the work.
  OutputSet outputs;
  outputs.add_input("the task file", options->task_file);
  for (const std::string& schedule : options->schedule_files) {
    outputs.add_input("the schedule file", schedule);
  }
  const std::vector<RequestedOutput> requested = requested_outputs(*options);
  // Added in the order of `requested`, because the loop that adds the documents uses the same
  // index k for both lists.
  for (const RequestedOutput& output : requested) outputs.add_output(output.option, *output.path);
  // Both kinds of problem end with the usage status, but only a clash of names points the user to
  // --help.
  if (const std::optional<OutputProblem> problem = outputs.open()) {
    return problem->kind == OutputProblem::Kind::kClash ? usage_error(kProgram, problem->message)
                                                        : command_error(kProgram, problem->message, kUsageError);
  }

  try {
    Progress progress(kProgram, false);
    Run run = make_run(*options, progress);
    RunDocuments documents(run.schedule_count(), options->task_file,
                           DocumentOptions{options->window, options->table.value_or(TableForm::kText)});
    bool standard_output_free = true;
    // An output that goes to standard output takes it over, and the summary is then built but not
    // printed, so the two never mix.
    for (std::size_t k = 0; k < requested.size(); ++k) {
      documents.add(requested[k].kind, outputs.report(k), outputs.name(k));
      if (outputs.to_standard_output(k)) standard_output_free = false;
    }
    // The summary, or the table, is printed once every output is in place.
    Report summary;
    // A table replaces the summary; it is collected in memory and does not reach standard output
    // here.
    documents.add(options->table ? DocumentKind::kTable : DocumentKind::kSummary, summary,
                  "standard output");
    // The observer has to be in place before execute, or the documents would miss the run.
    run.add_observer(documents);

    const RunResult result = run.execute();
    progress.finish();
    documents.finish(result);
    // Committed before the summary is printed, so a failure up to this point leaves standard
    // output without a summary that would suggest success.
    outputs.commit();
    if (standard_output_free) {
      summary.flush();
      Report out(STDOUT_FILENO);
      out << summary.text();
      out.flush();
    }
    return result.exit_status();
  } catch (const OutputWriteError& failure) {
    // A reader that closed the pipe needs no message, but the status still tells that the output
    // is incomplete.
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, "cannot write " + failure.name + ": " + std::strerror(failure.error_number));
  } catch (const WriteError& failure) {
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, std::string("cannot write standard output: ") +
                                       std::strerror(failure.error_number));
  } catch (const std::bad_alloc&) {
    return command_error(kProgram, "out of memory");
  } catch (const std::exception& failure) {
    return command_error(kProgram, failure.what());
  }
}

}  // namespace tessivo
