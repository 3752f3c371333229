#pragma once

#include <span>

namespace tessivo {

// tessivo-report on the command line `args`: the schedules checked against
// the trace, and the outputs asked for. Writes the summary (or the table) to
// standard output unless an output goes there, messages about the command
// itself to standard error. Returns the exit status: 0 exactly when tessivo
// passes every schedule, 1 otherwise, 2 for a usage error (an output that
// names an input or cannot be created included).
int report_command(std::span<const char* const> args);

}  // namespace tessivo
