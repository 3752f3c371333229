#pragma once

#include <span>
#include <string_view>

#include "io/line_reader.h"
#include "io/report.h"

namespace tessivo {

// One run of the checker on the command line `args` (the command name first):
// opens both files, reads the task file's header and records, checks the
// schedule, and writes everything to `out`. Returns the exit status: 0 after
// the usage text and after a schedule with no problem, 1 after any failure.
int run_checker(std::span<const char* const> args, Report& out);

// The checking part of a run, on two open readers: the task file's header and
// records, then the schedule. Writes "found no problem \n" and returns 0, or
// writes the first problem and returns 1. `task_file_name` is for messages.
int check_files(LineReader& infile_t, LineReader& infile_s, std::string_view task_file_name,
                Report& out);

}  // namespace tessivo
