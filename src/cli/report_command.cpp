#include "cli/report_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "chart/chart.h"
#include "pages/chart_svg.h"
#include "pages/comparison_page.h"
#include "cli/command_line.h"
#include "pages/html_page.h"
#include "compare/comparison.h"
#include "compare/schedule_labels.h"
#include "io/file_identity.h"
#include "io/file_messages.h"
#include "io/output_file.h"
#include "io/progress.h"
#include "io/report.h"
#include "text_output/jobs_csv.h"
#include "text_output/comparison_table.h"
#include "text_output/json_report.h"
#include "text_output/summary.h"

namespace tessivo {

const char* const kReportUsage =
    "usage: tessivo-report [options] task-file schedule-file [schedule-file...]\n"
    "\n"
    "Checks a schedule against an SWF trace as tessivo does, and reports the\n"
    "verdict, the violations and the schedule's metrics. Several schedules of\n"
    "one trace are compared: a verdict each, then a table of their metrics.\n"
    "\n"
    "  --all           go on after a violation: check every line tessivo would read\n"
    "  --json FILE     write the verdict, violations and metrics as JSON\n"
    "  --csv FILE      write the lines that passed as Batsim's jobs.csv\n"
    "  --tau SECONDS   bounded-slowdown threshold (default 10)\n"
    "  --html FILE     write a page with the verdict, the metrics, a Gantt chart and\n"
    "                  the load over time\n"
    "  --svg FILE      write the Gantt chart alone as an SVG image\n"
    "  --from T, --to T, --processors A-B\n"
    "                  the part of the schedule the chart shows\n"
    "  --table FORM    the table of metrics as text, markdown, latex or csv on\n"
    "                  standard output, in place of the summary\n"
    "  --label NAME    a schedule's name in the comparison, one per schedule in\n"
    "                  order (default: its file name)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "With several schedules, --csv and --svg are not available; --json and --html\n"
    "write the comparison. A task-file or schedule-file of - is standard input\n"
    "(one of them at most).\n"
    "A FILE of - is standard output, which then gets no summary; another FILE is\n"
    "replaced only once it is written whole. Exit status: 0 when tessivo passes\n"
    "the schedule, 1 when it does not, 2 for a usage error.\n"
    "See tessivo-report(1).\n";

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// The times a chart window may name: far beyond any schedule's (whose
// times are 32-bit), and far from where a span of them could overflow.
constexpr std::int64_t kFarthestTime = 1'000'000'000'000;

bool parse_time(std::string_view text, std::optional<std::int64_t>& time) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < -kFarthestTime || value > kFarthestTime) return false;
  time = value;
  return true;
}

bool parse_tau(std::string_view text, double& tau) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (!std::isfinite(value) || value <= 0) return false;
  tau = value;
  return true;
}

// An output that names an input, or the file of another output: one slip on
// the command line would otherwise replace a trace. Returns the message, or
// nothing when every output file is a file of its own.
std::optional<std::string> clashing_output(const ReportOptions& options) {
  struct Named {
    const char* what;
    const std::string* path;
    std::optional<FileIdentity> identity;
  };
  // Standard input is no file an output could replace.
  const auto identify_input = [](const std::string& path) {
    return is_standard_input(path) ? std::nullopt : identify(path);
  };
  std::vector<Named> inputs = {{"the task file", &options.task_file, identify_input(options.task_file)}};
  for (const std::string& schedule : options.schedule_files) {
    inputs.push_back({"the schedule file", &schedule, identify_input(schedule)});
  }
  const std::pair<const char*, const std::optional<std::string>&> options_of_outputs[] = {
      {"--json", options.json}, {"--csv", options.csv}, {"--html", options.html},
      {"--svg", options.svg}};
  std::vector<Named> outputs;
  for (const auto& [option, path] : options_of_outputs) {
    if (!path || *path == "-") continue;
    const Named output{option, &*path, identify(*path)};
    const auto same = [&](const Named& other) {
      return output.identity && other.identity && *output.identity == *other.identity;
    };
    for (const Named& input : inputs) {
      if (same(input)) {
        return std::string(option) + " " + *path + " would overwrite " + input.what + " " +
               *input.path;
      }
    }
    for (const Named& earlier : outputs) {
      if (same(earlier)) {
        return std::string(earlier.what) + " " + *earlier.path + " and " + option + " " + *path +
               " name the same file";
      }
    }
    outputs.push_back(output);
  }
  return std::nullopt;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "tessivo-report: %s (see --help)\n", message.c_str());
  return kUsageError;
}

}  // namespace

std::optional<ReportOptions> parse_report_options(std::span<const char* const> args,
                                                  std::string& error) {
  ReportOptions options;
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    if (options_ended || !arg.starts_with("--")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const auto takes_value = [](std::string_view name) {
      return name == "--json" || name == "--csv" || name == "--tau" || name == "--html" ||
             name == "--svg" || name == "--from" || name == "--to" || name == "--processors" ||
             name == "--table" || name == "--label";
    };
    const std::optional<CommandOption> option = read_option(args, k, takes_value, error);
    if (!option) return std::nullopt;
    const std::string_view name = option->name;
    const std::string_view value = option->value;
    if (name == "--all") {
      options.all = true;
    } else if (name == "--help") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--json") {
      options.json = std::string(value);
    } else if (name == "--csv") {
      options.csv = std::string(value);
    } else if (name == "--html") {
      options.html = std::string(value);
    } else if (name == "--svg") {
      options.svg = std::string(value);
    } else if (name == "--from" || name == "--to") {
      if (!parse_time(value, name == "--from" ? options.window.from : options.window.to)) {
        error = std::string(name) + " needs a time from " + std::to_string(-kFarthestTime) +
                " to " + std::to_string(kFarthestTime) + ", not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else if (name == "--processors") {
      if (!parse_processor_range(value, options.window)) {
        error = "--processors needs a range A-B with A <= B, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else if (name == "--table") {
      const std::pair<std::string_view, TableForm> forms[] = {{"text", TableForm::kText},
                                                              {"markdown", TableForm::kMarkdown},
                                                              {"latex", TableForm::kLatex},
                                                              {"csv", TableForm::kCsv}};
      for (const auto& [form_name, form] : forms) {
        if (value == form_name) options.table = form;
      }
      if (!options.table) {
        error = "--table needs text, markdown, latex or csv, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else if (name == "--label") {
      options.labels.emplace_back(value);
    } else if (name == "--tau") {
      if (!parse_tau(value, options.tau)) {
        error = "--tau needs a positive number of seconds, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  if (options.help || options.version) return options;
  if (files.size() < 2) {
    error = "needs a task file and a schedule file";
    return std::nullopt;
  }
  const std::size_t schedules = files.size() - 1;
  if (!options.labels.empty() && options.labels.size() != schedules) {
    error = "--label names " + std::to_string(options.labels.size()) + " schedules of " +
            std::to_string(schedules) + ": give one per schedule, in order";
    return std::nullopt;
  }
  if (schedules > 1 && (options.csv || options.svg)) {
    error = std::string(options.csv ? "--csv" : "--svg") +
            " writes one schedule: compare several with --json, --html or --table";
    return std::nullopt;
  }
  const int to_stdout = (options.json == "-") + (options.csv == "-") + (options.html == "-") +
                        (options.svg == "-") + options.table.has_value();
  if (to_stdout > 1) {
    error = "only one output can go to standard output";
    return std::nullopt;
  }
  if (std::count_if(files.begin(), files.end(), is_standard_input) > 1) {
    error = files.size() == 2 ? "the task file and the schedule file cannot both be standard input (-)"
                              : "only one file can be standard input (-)";
    return std::nullopt;
  }
  const ChartWindow& window = options.window;
  if ((window.from || window.to || window.first_processor) && !options.html && !options.svg) {
    error = "--from, --to and --processors choose what --html or --svg draws: name one";
    return std::nullopt;
  }
  if (options.window.from && options.window.to && *options.window.from >= *options.window.to) {
    error = "--from must come before --to";
    return std::nullopt;
  }
  options.task_file = files[0];
  options.schedule_files.assign(files.begin() + 1, files.end());
  return options;
}

int report_command(std::span<const char* const> args) {
  std::string error;
  const std::optional<ReportOptions> options = parse_report_options(args, error);
  if (!options) return usage_error(error);
  if (const std::optional<int> status =
          answer_help_or_version(options->help, options->version, kReportUsage, "tessivo-report")) {
    return *status;
  }

  if (const std::optional<std::string> clash = clashing_output(*options)) {
    return usage_error(*clash);
  }

  // The outputs are opened first, so that a path that cannot be written is
  // told before the work. Each is written to a temporary file that replaces
  // the target only once every output is complete: a run that fails leaves
  // the targets as they were (the OutputFiles remove their temporary files
  // as they go out of scope).
  OutputFile json;
  OutputFile csv;
  OutputFile html;
  OutputFile svg;
  const std::pair<const std::optional<std::string>&, OutputFile&> outputs[] = {
      {options->json, json}, {options->csv, csv}, {options->html, html}, {options->svg, svg}};
  bool summary = true;
  for (const auto& [path, file] : outputs) {
    if (!path) continue;
    if (!file.open(*path, error)) {
      std::fprintf(stderr, "tessivo-report: %s\n", error.c_str());
      return kUsageError;
    }
    if (*path == "-") summary = false;
  }
  const bool several = options->schedule_files.size() > 1;
  const std::vector<std::string> labels =
      options->labels.empty() ? schedule_labels(options->schedule_files) : options->labels;
  OutputFile* current = &csv;  // where a write failure happened
  try {
    std::string standard_output;  // the summary, or the table
    int status = 0;
    if (!several) {
      // One schedule: its audit, its metrics and its outputs.
      const std::string& schedule_file = options->schedule_files.front();
      std::optional<JobsCsv> jobs;
      if (options->csv) jobs.emplace(csv.report(), options->task_file);
      const bool charted = options->html || options->svg;
      ChartBuilder chart(options->window);
      Progress progress("tessivo-report", false);
      AuditOptions audit_options;
      audit_options.all = options->all;
      audit_options.threading = thread_options_from_environment();
      audit_options.progress = &progress;
      audit_options.on_passed = [&](std::size_t index, const ScheduledTask& task,
                                    const std::vector<ProcessorRange>& processors) {
        if (jobs) jobs->row(task, processors);
        if (charted) chart.add(static_cast<std::uint32_t>(index), task, processors);
      };
      if (charted) {
        audit_options.on_task_file = [&](const TaskFile& tasks) { chart.start(tasks); };
      }
      Audit audit = audit_files(options->task_file, schedule_file, audit_options);
      progress.finish();
      Metrics metrics = compute_metrics(audit.scheduled, audit.m.value_or(0), options->tau);

      const std::string title =
          display_name(options->task_file) + " and " + display_name(schedule_file);
      if (options->json) {
        current = &json;
        json.report() << json_report(audit, metrics);
      }
      if (options->html) {
        current = &html;
        html.report() << html_page(audit, metrics, chart, title);
      }
      if (options->svg) {
        current = &svg;
        svg.report() << chart_svg(audit, chart, title);
      }
      status = audit.exit_status();
      if (options->table) {
        const ComparedSchedule one{labels.front(), schedule_file, std::move(audit), metrics};
        standard_output = write_table(comparison_table({&one, 1}), *options->table);
      } else {
        standard_output = readable_summary(audit, metrics);
      }
    } else {
      // Several schedules: checked against the trace read once, then
      // compared.
      std::vector<ChartBuilder> charts;
      ComparisonOptions compare;
      compare.all = options->all;
      compare.tau = options->tau;
      compare.threading = thread_options_from_environment();
      Progress progress("tessivo-report", false);
      compare.progress = &progress;
      if (options->html) {
        // The comparison page draws at most kMaxShapes rectangles a chart,
        // then a heat map: no chart keeps more.
        charts.assign(options->schedule_files.size(),
                      ChartBuilder(options->window, ChartBuilder::kMaxShapes));
        compare.on_task_file = [&](const TaskFile& tasks) {
          for (ChartBuilder& chart : charts) chart.start(tasks);
        };
        compare.on_passed = [&](std::size_t schedule, std::size_t index, const ScheduledTask& task,
                                const std::vector<ProcessorRange>& processors) {
          charts[schedule].add(static_cast<std::uint32_t>(index), task, processors);
        };
      }
      const Comparison comparison =
          compare_schedules(options->task_file, options->schedule_files, labels, compare);
      progress.finish();
      const ComparisonTable table = comparison_table(comparison.schedules);
      if (options->json) {
        current = &json;
        json.report() << comparison_json(options->task_file, comparison.m, comparison.n,
                                         comparison.schedules);
      }
      if (options->html) {
        current = &html;
        html.report() << comparison_page(comparison.schedules, charts, table,
                                         display_name(options->task_file));
      }
      for (const ComparedSchedule& schedule : comparison.schedules) {
        if (schedule.audit.exit_status() != 0) status = kFailure;
      }
      standard_output = options->table ? write_table(table, *options->table)
                                       : comparison_summary(comparison.schedules, table);
    }
    // Every output is complete on the disk before any replaces its target,
    // so that a failure to write one leaves all of them as they were.
    for (const auto& [path, file] : outputs) {
      if (!path) continue;
      current = &file;
      file.finish();
    }
    for (const auto& [path, file] : outputs) {
      if (!path) continue;
      current = &file;
      file.commit();
    }
    if (summary) {
      current = nullptr;
      Report out(STDOUT_FILENO);
      out << standard_output;
      out.flush();
    }
    return status;
  } catch (const WriteError& failure) {
    if (failure.error_number != EPIPE) {
      std::fprintf(stderr, "tessivo-report: cannot write %s: %s\n",
                   current != nullptr && current->path() != "-" ? current->path().c_str()
                                                                 : "standard output",
                   std::strerror(failure.error_number));
    }
    return kFailure;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessivo-report: out of memory\n");
    return kFailure;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tessivo-report: %s\n", failure.what());
    return kFailure;
  }
}

}  // namespace tessivo
