/*
 * Takes one check from two file names to an exit status. Both readers are opened first, then the
 * task file's header and records fill a task table, and the schedule is read against that table.
 * Each stage stops the run when it fails, and a read error thrown by any of them is turned into a
 * message at the top.
 */
#include "checker_run.h"

#include <string>

#include "schedule/schedule_check.h"
#include "task_file/header.h"
#include "task_file/records.h"

namespace tessivo {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

void report_unreadable(Report& out, std::string_view name) {
  out << "file " << name << " does not exist \n";
}

// A file that was opened but could not be read to its end.
void report_read_error(Report& out, const ReadError& error) {
  switch (error.kind) {
    case ReadError::Kind::kUnreadable:
      report_unreadable(out, error.path);
      break;
    case ReadError::Kind::kCorrupt:
      out << "file " << error.path << ": compressed data is corrupt or truncated\n";
      break;
    case ReadError::Kind::kNoSupport:
      out << "file " << error.path << " is compressed with " << error.format
          << ", which this build of tessivo cannot read\n";
      break;
  }
}

}  // namespace

int check_files(LineReader& infile_t, LineReader& infile_s, std::string_view task_file_name,
                Report& out) {
  const auto header = read_header(infile_t, task_file_name, out);
  if (!header) return kFailure;
  TaskFile tasks;
  tasks.m = header->m;
  tasks.n = header->n;
  // The records come right after the header on the same reader, so the header must be read first.
  const auto counts = read_records(infile_t, header->ohneline, tasks.n, tasks.table, out);
  if (!counts) return kFailure;
  // Set before the schedule check, which gets the table together with this flag.
  tasks.found_zero_pj = counts->found_zero_pj();
  infile_t.close();

  if (!check_schedule(infile_s, tasks, out)) return kFailure;
  infile_s.close();
  out << "found no problem \n";
  return kSuccess;
}

int run_checker(std::span<const char* const> args, Report& out) {
  // args[0] is the command name, so two file names make three arguments; further ones are ignored.
  if (args.size() <= 2) {
    out << "usage: tessivo task-file schedule-file\n" << "ver.4 2011";
    return kSuccess;
  }
  const std::string task_file_name = args[1];
  const std::string schedule_file_name = args[2];

  // Both files are opened before anything is read. A file that cannot be read
  // later on gets the same message as one that cannot be opened.
  LineReader infile_t;
  LineReader infile_s;
  // The task file is tried first, so when neither file opens only this one is reported.
  if (!infile_t.open(task_file_name)) {
    report_unreadable(out, task_file_name);
    return kFailure;
  }
  if (!infile_s.open(schedule_file_name)) {
    report_unreadable(out, schedule_file_name);
    return kFailure;
  }
  // check_files lets a ReadError pass through; what it wrote to `out` before then stays ahead of
  // the error message.
  try {
    return check_files(infile_t, infile_s, task_file_name, out);
  } catch (const ReadError& error) {
    report_read_error(out, error);
    return kFailure;
  }
}

}  // namespace tessivo
