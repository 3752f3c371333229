#include "checker_run.h"

#include <string>

#include "io/line_reader.h"
#include "schedule/schedule_check.h"
#include "task_file/header.h"
#include "task_file/records.h"

namespace tessivo {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

}  // namespace

int run_checker(std::span<const char* const> args, Report& out) {
  if (args.size() <= 2) {
    out << "usage: tessivo task-file schedule-file\n" << "ver.4 2011";
    return kSuccess;
  }
  const std::string task_file_name = args[1];
  const std::string schedule_file_name = args[2];

  // Both files are opened before anything is read; a file that cannot be read
  // later on gets the same message as one that cannot be opened.
  LineReader infile_t;
  LineReader infile_s;
  const std::string* reading = &task_file_name;
  try {
    if (!infile_t.open(task_file_name)) {
      out << "file " << task_file_name << " does not exist \n";
      return kFailure;
    }
    if (!infile_s.open(schedule_file_name)) {
      out << "file " << schedule_file_name << " does not exist \n";
      return kFailure;
    }

    const auto header = read_header(infile_t, task_file_name, out);
    if (!header) return kFailure;
    TaskFile tasks;
    tasks.m = header->m;
    tasks.n = header->n;
    const auto counts = read_records(infile_t, header->ohneline, tasks.n, tasks.table, out);
    if (!counts) return kFailure;
    tasks.found_zero_pj = counts->found_zero_pj();
    infile_t.close();

    reading = &schedule_file_name;
    if (!check_schedule(infile_s, tasks, out)) return kFailure;
    infile_s.close();
  } catch (const ReadError&) {
    out << "file " << *reading << " does not exist \n";
    return kFailure;
  }
  out << "found no problem \n";
  return kSuccess;
}

}  // namespace tessivo
