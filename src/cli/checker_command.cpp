#include "cli/checker_command.h"

#include <string>

#include "io/file_messages.h"
#include "schedule/schedule_check.h"
#include "task_file/task_file.h"
#include "task_file/task_file_printer.h"

namespace tessivo {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

}  // namespace

int check_files(LineReader& task_file, LineReader& schedule_file, std::string_view task_file_name,
                Report& out, const RunOptions& options) {
  TaskFilePrinter printer(out);
  const std::optional<TaskFile> tasks = read_task_file(task_file, task_file_name, printer);
  if (!tasks) return kFailure;
  task_file.close();

  const CheckOptions check{options.progress, options.threading};
  const bool passed = options.occupancy == OccupancyKind::kTree
                          ? check_schedule<TreeOccupancy>(schedule_file, *tasks, out, check)
                          : check_schedule<ListOccupancy>(schedule_file, *tasks, out, check);
  if (!passed) return kFailure;
  schedule_file.close();
  out << "found no problem \n";
  return kSuccess;
}

int checker_command(std::span<const char* const> args, Report& out, const RunOptions& options) {
  if (args.size() <= 2) {
    out << "usage: tessivo task-file schedule-file\n" << "ver.4 2011";
    return kSuccess;
  }
  const std::string task_file_name = args[1];
  const std::string schedule_file_name = args[2];
  if (is_standard_input(task_file_name) && is_standard_input(schedule_file_name)) {
    out << "the task file and the schedule file cannot both be standard input \n";
    return kFailure;
  }

  // Both files are opened before anything is read. A file that cannot be read
  // later on gets the same message as one that cannot be opened.
  LineReader task_file;
  LineReader schedule_file;
  if (!task_file.open(task_file_name)) {
    report_unreadable(out, task_file_name);
    return kFailure;
  }
  if (!schedule_file.open(schedule_file_name)) {
    report_unreadable(out, schedule_file_name);
    return kFailure;
  }
  // A schedule from a pipe or a terminal is checked as its writer writes
  // it: what the report holds reaches its reader before each read that may
  // wait for more lines. A file keeps the large blocks.
  schedule_file.before_waiting([&out] { out.flush(); });
  if (options.progress != nullptr) options.progress->watch(schedule_file);
  try {
    return check_files(task_file, schedule_file, task_file_name, out, options);
  } catch (const ReadError& error) {
    report_read_error(out, error);
    return kFailure;
  }
}

}  // namespace tessivo
