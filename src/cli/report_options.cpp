/*
 * Turns the argument list into a ReportOptions or a one-line error. parse_report_options walks the
 * arguments once and sorts them into file names and options; read_option splits an option from its
 * value with the help of takes_value, and apply_option converts the value and stores it. What
 * depends on several arguments at once, such as the number of labels against the number of
 * schedules, waits for combination_error after the walk, since options and files may come in any
 * order. The file names reach the result only when that check finds nothing wrong.
 */
#include "cli/report_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "audit/metrics.h"
#include "cli/command_line.h"
#include "io/byte_source.h"
#include "io/fixed_point.h"

namespace tessivo {

// Written out by hand: a change to takes_value, to apply_option or to a default in ReportOptions,
// such as tau = 10, has to be repeated here.
const char* const kReportUsage =
    "usage: tessivo-report [options] task-file schedule-file [schedule-file...]\n"
    "\n"
    "Checks a schedule against an SWF trace as tessivo does, and reports the\n"
    "verdict, the violations and the schedule's metrics. Several schedules of\n"
    "one trace are compared: a verdict each, then a table of their metrics.\n"
    "A schedule may also be Batsim's jobs.csv, and the trace a Batsim JSON\n"
    "workload.\n"
    "\n"
    "  --all           go on after a violation: check every line tessivo would read\n"
    "  --json FILE     write the verdict, violations and metrics as JSON\n"
    "  --csv FILE      write the lines that passed as Batsim's jobs.csv\n"
    "  --tau SECONDS   bounded-slowdown threshold (default 10)\n"
    "  --time-tolerance SECONDS\n"
    "                  how far a Batsim jobs.csv's times may be off (default 0)\n"
    "  --workload NAME check the rows of that workload of a jobs.csv (default: all)\n"
    "  --html FILE     write a page with the verdict, the metrics, a Gantt chart and\n"
    "                  the load over time\n"
    "  --svg FILE      write the Gantt chart alone as an SVG image\n"
    "  --from T, --to T, --processors A-B\n"
    "                  the part of the schedule the chart shows\n"
    "  --table FORM    the table of metrics as text, markdown, latex or csv on\n"
    "                  standard output, in place of the summary\n"
    "  --label NAME    a schedule's name in the comparison, one per schedule in\n"
    "                  order (default: its file name)\n"
    "  --task-count header|records\n"
    "                  the task count n from the header's MaxJobs and MaxRecords\n"
    "                  (the default, as tessivo), or the largest id of an accepted\n"
    "                  record, for a header without them\n"
    "  --common-tasks  measure every schedule compared over the tasks that every\n"
    "                  schedule that passed ran\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "With several schedules, --csv and --svg are not available; --json and --html\n"
    "write the comparison. A task-file or schedule-file of - is standard input\n"
    "(one of them at most).\n"
    "A FILE of - is standard output, which then gets no summary; another FILE is\n"
    "replaced only once it is written whole. Exit status: 0 when tessivo passes\n"
    "the schedule, 1 when it does not, 2 for a usage error or a FILE that names\n"
    "an input or cannot be created.\n"
    "See tessivo-report(1).\n";

namespace {

// The times a chart window may name, in seconds: as far as any schedule's
// (10^12 s, a jobs.csv's or an SWF log's farthest), and far from where a
// span of them, in microseconds, could overflow.
constexpr std::int64_t kFarthestTime = 1'000'000'000'000;

// The whole text has to be one integer. from_chars stops at the first character it cannot use, so
// for "12.5" it reads 12 and leaves `end` short of the text's end, which is refused. `time` is
// written only on success.
bool parse_time(std::string_view text, std::optional<ExactTime>& time) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  // Both limits are themselves allowed. The widest window, from one to the other, is 2*10^18
  // microseconds, which a signed 64-bit integer still holds (about 9.2*10^18).
  if (value < -kFarthestTime || value > kFarthestTime) return false;
  time = exact_seconds(value);
  return true;
}

// Takes fractions and exponents, so "0.5" and "1e1" both read. A successful read says nothing
// about the range, as "-3" reads too; valid_tau decides that, and `tau` keeps its old value on
// refusal.
bool parse_tau(std::string_view text, double& tau) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (!valid_tau(value)) return false;
  tau = value;
  return true;
}

}  // namespace

namespace {

// Tells read_option which names carry a value. A new option with a value has to be added both here
// and in apply_option. Names left out are switches, like --all, or unknown, which apply_option
// refuses.
bool takes_value(std::string_view name) {
  return name == "--json" || name == "--csv" || name == "--tau" || name == "--html" ||
         name == "--svg" || name == "--from" || name == "--to" || name == "--processors" ||
         name == "--table" || name == "--label" || name == "--task-count" ||
         name == "--time-tolerance" || name == "--workload";
}

// A number of seconds from 0 to 10^12, read to the microsecond.
bool parse_tolerance(std::string_view text, std::int64_t& microseconds) {
  // The status covers text that cannot be read; a negative number can be readable and so needs its
  // own test.
  const FixedPoint read = parse_seconds(text);
  if (read.status != FixedPointStatus::kOk || read.microseconds < 0) return false;
  microseconds = read.microseconds;
  return true;
}

// Applies the option `name` with `value` to `options`; false with `error`
// set for an unknown option or a value it does not take.
bool apply_option(std::string_view name, std::string_view value, ReportOptions& options,
                  std::string& error) {
  // Sets the message and yields false in one step, so a branch can end with a single return.
  const auto refuse = [&](std::string message) {
    error = std::move(message);
    return false;
  };
  if (name == "--all") {
    options.all = true;
  } else if (name == "--help") {
    options.help = true;
  } else if (name == "--version") {
    options.version = true;
  } else if (name == "--common-tasks") {
    options.common_tasks = true;
  } else if (name == "--json") {
    // The text is stored as given, "-" included, which combination_error looks for later. Given
    // twice, the last FILE counts.
    options.json = std::string(value);
  } else if (name == "--csv") {
    options.csv = std::string(value);
  } else if (name == "--html") {
    options.html = std::string(value);
  } else if (name == "--svg") {
    options.svg = std::string(value);
  } else if (name == "--from" || name == "--to") {
    // One branch serves both ends of the window: the conditional picks the field that parse_time
    // fills, so --from 0 sets `from` and leaves `to` as it was.
    if (!parse_time(value, name == "--from" ? options.window.from : options.window.to)) {
      return refuse(std::string(name) + " needs a time from " + std::to_string(-kFarthestTime) +
                    " to " + std::to_string(kFarthestTime) + ", not '" + std::string(value) + "'");
    }
  } else if (name == "--processors") {
    if (!parse_processor_range(value, options.window)) {
      return refuse("--processors needs a range A-B with A <= B, not '" + std::string(value) + "'");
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
      return refuse("--table needs text, markdown, latex or csv, not '" + std::string(value) + "'");
    }
  } else if (name == "--label") {
    // Labels are appended, not overwritten, because their position ties them to a schedule: the
    // second --label names the second schedule.
    options.labels.emplace_back(value);
  } else if (name == "--task-count") {
    const std::optional<TaskCount> count = parse_task_count(value);
    if (!count) return refuse("--task-count needs header or records, not '" + std::string(value) + "'");
    options.task_count = *count;
  } else if (name == "--time-tolerance") {
    if (!parse_tolerance(value, options.formats.time_tolerance)) {
      return refuse("--time-tolerance needs a number of seconds from 0 to 10^12, not '" +
                    std::string(value) + "'");
    }
  } else if (name == "--workload") {
    options.formats.workload = std::string(value);
  } else if (name == "--tau") {
    if (!parse_tau(value, options.tau)) {
      return refuse("--tau needs a positive number of seconds, not '" + std::string(value) + "'");
    }
  } else {
    return refuse("unknown option " + std::string(name));
  }
  return true;
}

// What is wrong with the files and the options taken together, if anything.
std::optional<std::string> combination_error(const std::vector<std::string>& files,
                                             const ReportOptions& options) {
  // Has to come first: the count of schedules below subtracts the task file, which would wrap
  // round with no files at all.
  if (files.size() < 2) return "needs a task file and a schedule file";
  const std::size_t schedules = files.size() - 1;
  // No labels at all is fine, but a partial set is not: two labels for three schedules are
  // refused.
  if (!options.labels.empty() && options.labels.size() != schedules) {
    return "--label names " + std::to_string(options.labels.size()) + " schedules of " +
           std::to_string(schedules) + ": give one per schedule, in order";
  }
  if (schedules > 1 && (options.csv || options.svg)) {
    return std::string(options.csv ? "--csv" : "--svg") +
           " writes one schedule: compare several with --json, --html or --table";
  }
  // Each comparison counts as 0 or 1, and an option not given never equals "-". --table names no
  // file and goes to standard output, so it counts by being present: --json - with --table text
  // makes 2 and is refused, while --json out.json with --table text makes 1.
  const int to_stdout = (options.json == "-") + (options.csv == "-") + (options.html == "-") +
                        (options.svg == "-") + options.table.has_value();
  if (to_stdout > 1) return "only one output can go to standard output";
  // Standard input can be read through only once, so two files cannot share it.
  if (std::count_if(files.begin(), files.end(), is_standard_input) > 1) {
    return files.size() == 2 ? "the task file and the schedule file cannot both be standard input (-)"
                             : "only one file can be standard input (-)";
  }
  const ChartWindow& window = options.window;
  if ((window.from || window.to || window.first_processor) && !options.html && !options.svg) {
    return "--from, --to and --processors choose what --html or --svg draws: name one";
  }
  // Equal ends are refused too, since --from 5 --to 5 leaves no time to draw. With one end missing
  // there is nothing to compare.
  if (window.from && window.to && *window.from >= *window.to) return "--from must come before --to";
  return std::nullopt;
}

}  // namespace

std::optional<ReportOptions> parse_report_options(std::span<const char* const> args,
                                                  std::string& error) {
  ReportOptions options;
  std::vector<std::string> files;
  bool options_ended = false;
  // Starts at 1 to pass over the command name. read_option is given k because a value may be the
  // next argument, which the loop must then not take for a file.
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // Only a leading "--" makes an option here, so "-" and "-x" are both file names. After a bare
    // "--", even "--json" is one.
    if (options_ended || !arg.starts_with("--")) {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else {
      const std::optional<CommandOption> option = read_option(args, k, takes_value, error);
      if (!option || !apply_option(option->name, option->value, options, error)) return std::nullopt;
    }
  }
  // Returns before the files are checked, so that --help works alone. The file fields are then
  // empty, and a caller has to look at `help` and `version` first. A bad option anywhere on the
  // line has already failed by now.
  if (options.help || options.version) return options;
  if (std::optional<std::string> problem = combination_error(files, options)) {
    error = std::move(*problem);
    return std::nullopt;
  }
  // combination_error has made sure of at least two files, so both the first and the rest exist.
  options.task_file = files[0];
  options.schedule_files.assign(files.begin() + 1, files.end());
  return options;
}

}  // namespace tessivo
