#pragma once

#include <span>

#include "io/report.h"

namespace tessivo {

// One run of the checker on the command line `args` (the command name first):
// opens both files, reads the task file's header and records, checks the
// schedule, and writes everything to `out`. Returns the exit status: 0 after
// the usage text and after a schedule with no problem, 1 after any failure.
int run_checker(std::span<const char* const> args, Report& out);

}  // namespace tessivo
