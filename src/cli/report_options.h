#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audit/format_notes.h"
#include "chart/chart.h"
#include "task_file/header.h"
#include "text_output/table_forms.h"

namespace tessivo {

// The command line of tessivo-report.
struct ReportOptions {
  bool all = false;                    // --all
  std::optional<std::string> json;     // --json FILE ("-": standard output)
  std::optional<std::string> csv;      // --csv FILE ("-": standard output)
  std::optional<std::string> html;     // --html FILE ("-": standard output)
  std::optional<std::string> svg;      // --svg FILE ("-": standard output)
  ChartWindow window;                  // --from T, --to T, --processors A-B
  double tau = 10;                     // --tau SECONDS
  FormatOptions formats;               // --time-tolerance SECONDS, --workload NAME
  bool help = false;                   // --help
  bool version = false;                // --version
  std::optional<TableForm> table;      // --table text|markdown|latex|csv
  std::vector<std::string> labels;     // --label NAME, one per schedule
  TaskCount task_count = TaskCount::kHeader;  // --task-count header|records
  bool common_tasks = false;           // --common-tasks
  std::string task_file;
  std::vector<std::string> schedule_files;  // one, or several to compare
};

// Reads `args` (the command name first). Options may come in any order, as
// "--name value" or "--name=value"; "--" ends them. Returns the options, or
// nothing with `error` set to a one-line message.
std::optional<ReportOptions> parse_report_options(std::span<const char* const> args,
                                                  std::string& error);

// The usage text of --help.
extern const char* const kReportUsage;

}  // namespace tessivo
