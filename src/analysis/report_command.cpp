/*
 * Runs the command line of tessivo-report: arguments become options, the outputs are opened, the
 * two files are audited, and metrics are computed from the runs that passed. The jobs table is fed
 * by a callback during the audit, while the JSON document and the summary are written after it.
 * Bad arguments and outputs that cannot be opened end the command before any input is read. After
 * that, the exit status comes from the audit, unless a write fails or memory runs out.
 */
#include "analysis/report_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "analysis/audit.h"
#include "analysis/jobs_csv.h"
#include "analysis/json_report.h"
#include "analysis/metrics.h"
#include "analysis/summary.h"
#include "io/progress.h"
#include "io/report.h"

namespace tessivo {

const char* const kReportUsage =
    "usage: tessivo-report [options] task-file schedule-file\n"
    "\n"
    "Checks a schedule against an SWF trace as tessivo does, and reports the\n"
    "verdict, the violations and the schedule's metrics.\n"
    "\n"
    "  --all           go on after a violation: check every line tessivo would read\n"
    "  --json FILE     write the verdict, violations and metrics as JSON (- for\n"
    "                  standard output, instead of the summary)\n"
    "  --csv FILE      write the lines that passed as Batsim's jobs.csv (- for\n"
    "                  standard output, instead of the summary)\n"
    "  --tau SECONDS   bounded-slowdown threshold (default 10)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Exit status: 0 when tessivo passes the schedule, 1 when it does not, 2 for\n"
    "a usage error. See tessivo-report(1).\n";

namespace {

// Also the status when an output file cannot be opened, not just for bad arguments.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// The whole text must be a number: "10s" fails because parsing stops at the s. from_chars accepts
// "inf" and "nan", hence the isfinite test. tau keeps its old value on failure.
bool parse_tau(std::string_view text, double& tau) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (!std::isfinite(value) || value <= 0) return false;
  tau = value;
  return true;
}

// An output file of the command, or standard output for "-".
class OutputFile {
 public:
  // Opens `path`; on failure `error` says why.
  bool open(const std::string& path, std::string& error) {
    path_ = path;
    if (path == "-") {
      report_ = std::make_unique<Report>(STDOUT_FILENO);
      return true;
    }
    // An existing file is emptied here, before the audit starts.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    report_ = std::make_unique<Report>(fd_);
    return true;
  }
  // fd_ stays -1 for "-", so standard output is never closed here.
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  Report& report() { return *report_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::unique_ptr<Report> report_;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "tessivo-report: %s (see --help)\n", message.c_str());
  return kUsageError;
}

}  // namespace

// Later options override earlier ones of the same name. On failure the result is empty and error
// holds the message, without the program's name.
std::optional<ReportOptions> parse_report_options(std::span<const char* const> args,
                                                  std::string& error) {
  ReportOptions options;
  std::vector<std::string> files;
  bool options_ended = false;
  // Starts at 1 because args[0] is the program's name.
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // A lone "-" or a single-dash word such as "-x" counts as a file name, as does everything
    // after "--".
    if (options_ended || !arg.starts_with("--")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=", equals is npos and substr gives the whole argument.
    const std::string_view name = arg.substr(0, equals);
    const bool takes_value = name == "--json" || name == "--csv" || name == "--tau";
    if (!takes_value && equals != std::string_view::npos) {
      error = std::string(name) + " takes no value";
      return std::nullopt;
    }
    std::string_view value;
    if (takes_value) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (k + 1 < args.size()) {
        // Takes the next argument whatever it looks like: "--json --all" writes to a file named
        // "--all".
        value = args[++k];
      } else {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      // Catches "--json=" as well as an empty separate argument.
      if (value.empty()) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
    }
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
  // Returns before the files are counted, so "--help" works alone, though a bad option anywhere on
  // the line is still an error.
  if (options.help || options.version) return options;
  if (files.size() != 2) {
    error = files.size() < 2 ? "needs a task file and a schedule file"
                             : "takes two files, not " + std::to_string(files.size());
    return std::nullopt;
  }
  // An option that was not given compares unequal to "-", so this holds only when both were given.
  if (options.json == "-" && options.csv == "-") {
    error = "--json and --csv cannot both write to standard output";
    return std::nullopt;
  }
  options.task_file = files[0];
  options.schedule_file = files[1];
  return options;
}

int report_command(std::span<const char* const> args) {
  std::string error;
  const std::optional<ReportOptions> options = parse_report_options(args, error);
  if (!options) return usage_error(error);
  if (options->help) {
    std::fputs(kReportUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::fputs("tessivo-report 1.0\n", stdout);
    return 0;
  }

  // The outputs are opened first, so that a path that cannot be written is
  // told before the work.
  OutputFile json;
  // Declared before jobs, which writes to its report, so that it is destroyed after jobs.
  OutputFile csv;
  if ((options->json && !json.open(*options->json, error)) ||
      (options->csv && !csv.open(*options->csv, error))) {
    std::fprintf(stderr, "tessivo-report: %s\n", error.c_str());
    return kUsageError;
  }
  // True also when neither option was given; the summary gives way only to an output that claims
  // standard output.
  const bool summary = options->json != "-" && options->csv != "-";
  std::optional<JobsCsv> jobs;
  if (options->csv) jobs.emplace(csv.report(), options->task_file);

  try {
    Progress progress("tessivo-report", false);
    AuditOptions audit_options;
    audit_options.all = options->all;
    audit_options.progress = &progress;
    // Rows are handed over while the audit runs, so a write error there passes out of audit_files
    // to the outer catch.
    if (jobs) {
      audit_options.on_passed = [&](const TaskRun& run, std::span<const std::int32_t> processors) {
        jobs->row(run, processors);
      };
    }
    const Audit audit = audit_files(options->task_file, options->schedule_file, audit_options);
    progress.finish();
    // m is empty when the task file could not be read; the metrics then get 0 processors.
    const Metrics metrics = compute_metrics(audit.runs, audit.m.value_or(0), options->tau);

    // The output being written, for the message of the catch below; null stands for the summary.
    OutputFile* current = nullptr;
    try {
      if (options->json) {
        current = &json;
        json.report() << json_report(audit, metrics);
        // Flushed while current still points at this output, so that a failure is reported under
        // its path.
        json.report().flush();
      }
      if (options->csv) {
        current = &csv;
        csv.report().flush();
      }
      if (summary) {
        Report out(STDOUT_FILENO);
        current = nullptr;
        out << readable_summary(audit, metrics);
        out.flush();
      }
    } catch (const WriteError& failure) {
      // EPIPE means the reader of a pipe has gone, as with "| head": no message, but the status is
      // still a failure.
      if (failure.error_number != EPIPE) {
        std::fprintf(stderr, "tessivo-report: cannot write %s: %s\n",
                     current != nullptr && current->path() != "-" ? current->path().c_str()
                                                                   : "the summary",
                     std::strerror(failure.error_number));
      }
      return kFailure;
    }
    // Reached only once every requested output was flushed, so a failed write takes precedence
    // over the verdict.
    return audit.exit_status();
  } catch (const WriteError& failure) {  // a row of the jobs table
    if (failure.error_number != EPIPE) {
      std::fprintf(stderr, "tessivo-report: cannot write %s: %s\n", csv.path().c_str(),
                   std::strerror(failure.error_number));
    }
    return kFailure;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessivo-report: out of memory\n");
    return kFailure;
  }
}

}  // namespace tessivo
