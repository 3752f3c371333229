#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/line_reader.h"
#include "io/progress.h"
#include "io/report.h"
#include "schedule/schedule_lines.h"

namespace tessivo {

// Which structure keeps the processors' busy intervals. Both give the same
// report; the list walk is the slow, plain reference, for benchmarks.
enum class OccupancyKind : std::uint8_t { kTree, kListWalk };

// How a run goes about its work; none of it changes the report.
struct RunOptions {
  OccupancyKind occupancy = OccupancyKind::kTree;
  Progress* progress = nullptr;  // told of the schedule lines read, when given
  ThreadOptions threading;
};

// One run of the checker on the command line `args` (the command name first):
// opens both files, reads the task file's header and records, checks the
// schedule, and writes everything to `out`. Returns the exit status: 0 after
// the usage text and after a schedule with no problem, 1 after any failure.
int checker_command(std::span<const char* const> args, Report& out, const RunOptions& options = {});

// The checking part of a run, on two open readers: the task file's header and
// records, then the schedule. Writes "found no problem \n" and returns 0, or
// writes the first problem and returns 1. `task_file_name` is for messages.
// Throws ReadError when a file cannot be read to the end it needs.
int check_files(LineReader& task_file, LineReader& schedule_file, std::string_view task_file_name,
                Report& out, const RunOptions& options = {});

}  // namespace tessivo
